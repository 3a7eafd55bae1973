"""Structure factors of a model, independently of the library under test.

Input (the file named on the command line), one record a line:
  ops hall|hm SYMBOL            the space group, read by gemmi
  cell a b c alpha beta gamma   Angstrom and degrees
  component x y z w element uiso fprime fsecond
                                one per component: fractional position, weight
                                (occupancy x dynamical correction), element and
                                Uiso (A^2) for gemmi, resonant terms
  refl h k l f0 T f0 T ...      per reflection: the form factor and temperature
                                factor of every component, in component order

Output:
  numpy re im      per reflection: F = sum over components and every operation
                   of the group (centring and inversion included) of
                   w (f0 + f' + i f'') T exp(2 pi i h.x), in double precision
  gemmi modF       per reflection: |F| from gemmi's StructureFactorCalculatorX
                   (International Tables 1992 coefficients, f' as addends, no
                   f''), for a group gemmi knows by its Hermann-Mauguin symbol
"""
import sys

import gemmi
import numpy as np


def read_case(path):
    ops_kind = symbol = None
    cell = None
    components, reflections = [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == 'ops':
                ops_kind, symbol = words[1], ' '.join(words[2:])
            elif words[0] == 'cell':
                cell = [float(w) for w in words[1:7]]
            elif words[0] == 'component':
                x, y, z, w = (float(v) for v in words[1:5])
                components.append({'xyz': (x, y, z), 'w': w, 'element': words[5],
                                   'uiso': float(words[6]), 'fprime': float(words[7]),
                                   'fsecond': float(words[8])})
            elif words[0] == 'refl':
                reflections.append([float(v) for v in words[1:]])
    return ops_kind, symbol, cell, components, reflections


def main():
    ops_kind, symbol, cell, components, reflections = read_case(sys.argv[1])
    if ops_kind == 'hall':
        ops = gemmi.symops_from_hall(symbol)
    else:
        ops = gemmi.SpaceGroup(symbol).operations()
    all_ops = list(ops)
    hkl = np.array([r[:3] for r in reflections])
    factors = np.array([r[3:] for r in reflections])  # f0, T pairs per component
    total = np.zeros(len(reflections), dtype=complex)
    for c, comp in enumerate(components):
        positions = np.array([op.apply_to_xyz(list(comp['xyz'])) for op in all_ops])
        phases = 2 * np.pi * hkl.dot(positions.T)
        geometric = np.exp(1j * phases).sum(axis=1)
        f0 = factors[:, 2 * c]
        t = factors[:, 2 * c + 1]
        total += comp['w'] * (f0 + comp['fprime'] + 1j * comp['fsecond']) * t * geometric
    for value in total:
        print('numpy %.10g %.10g' % (value.real, value.imag))

    if ops_kind != 'hm':
        return
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = symbol
    for i, comp in enumerate(components):
        site = gemmi.SmallStructure.Site()
        site.label = 'S%d' % i
        site.type_symbol = comp['element']
        site.element = gemmi.Element(comp['element'])
        site.fract = gemmi.Fractional(*comp['xyz'])
        site.occ = comp['w']
        site.u_iso = comp['uiso']
        st.add_site(site)
    st.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorX(st.cell)
    for comp in components:
        calc.addends.set(gemmi.Element(comp['element']), comp['fprime'])
    for h, k, l in hkl:
        f = calc.calculate_sf_from_small_structure(st, [int(h), int(k), int(l)])
        print('gemmi %.10g' % abs(f))


main()
