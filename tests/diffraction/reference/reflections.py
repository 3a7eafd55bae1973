"""Reflection-list references, independently of the library under test.

  reflections.py s CASE
      CASE: "cell a b c alpha beta gamma" (Angstrom, degrees), then "hkl h k l"
      lines. Prints "s value" per reflection: sin(theta)/lambda = 1/(2d) from
      gemmi's UnitCell.calculate_1_d2.

  reflections.py classes CASE...
      Each CASE (its output starts with a line "case"): "group SYMBOL", "number N" (the International Tables number, for
      pymatgen), "cell ...", "dmin d" and "refl h k l multiplicity" lines (a
      merged list, Friedel mates merged). Prints
        ours h k l   the reciprocal-asymmetric-unit form (gemmi) of each of our
                     reflections, then its Laue orbit size and d
        gemmi h k l  every class of gemmi's make_miller_array(cell, sg, dmin,
                     0, True), with its d
        pmg h k l m  every reflection family of pymatgen's XRDCalculator for a
                     structure of one general atom in the group (but the
                     absent ones it lists beside a present family of the same
                     angle), as its asymmetric-unit form with pymatgen's
                     multiplicity
"""
import sys

import gemmi


def read_case(path):
    case = {'hkl': [], 'refl': []}
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == 'cell':
                case['cell'] = [float(w) for w in words[1:7]]
            elif words[0] == 'group':
                case['group'] = ' '.join(words[1:])
            elif words[0] == 'number':
                case['number'] = int(words[1])
            elif words[0] == 'dmin':
                case['dmin'] = float(words[1])
            elif words[0] == 'hkl':
                case['hkl'].append([int(float(w)) for w in words[1:4]])
            elif words[0] == 'refl':
                case['refl'].append([int(float(w)) for w in words[1:5]])
    return case


def print_s(case):
    cell = gemmi.UnitCell(*case['cell'])
    for hkl in case['hkl']:
        print('s %.12g' % (0.5 * cell.calculate_1_d2(hkl) ** 0.5))


def laue_orbit(ops, hkl):
    images = set()
    for op in ops:
        h = tuple(op.apply_to_hkl(hkl))
        images.add(h)
        images.add(tuple(-x for x in h))
    return len(images)


def pymatgen_families(case, sg, asu, ops, cell):
    from pymatgen.analysis.diffraction.xrd import XRDCalculator
    from pymatgen.core import Lattice, Structure

    lattice = Lattice.from_parameters(*case['cell'])
    structure = Structure.from_spacegroup(case['number'], lattice, ['Fe'],
                                          [[0.1234, 0.3172, 0.4417]])
    wavelength = 1.0
    # Reflections up to d = dmin: 2 theta of sin(theta) = lambda / (2 dmin).
    import math
    two_theta_max = 2 * math.degrees(math.asin(min(1.0, wavelength / (2 * case['dmin']))))
    pattern = XRDCalculator(wavelength=wavelength).get_pattern(
        structure, scaled=False, two_theta_range=(0, two_theta_max * 0.999))
    for peak in pattern.hkls:
        for family in peak:
            hkl = list(family['hkl'])
            if len(hkl) == 4:  # hexagonal h k i l
                hkl = [hkl[0], hkl[1], hkl[3]]
            # A peak lists every family at its angle, an absent one too.
            if ops.is_systematically_absent(hkl):
                continue
            rep, _ = asu.to_asu(hkl, ops)
            print('pmg %d %d %d %d' % (rep[0], rep[1], rep[2], family['multiplicity']))


def print_classes(case):
    sg = gemmi.SpaceGroup(case['group'])
    ops = sg.operations()
    cell = gemmi.UnitCell(*case['cell'])
    asu = gemmi.ReciprocalAsu(sg)
    for h, k, l, _ in case['refl']:
        rep, _ = asu.to_asu([h, k, l], ops)
        print('ours %d %d %d %d %.12g' % (rep[0], rep[1], rep[2], laue_orbit(ops, [h, k, l]),
                                          cell.calculate_d([h, k, l])))
    for hkl in gemmi.make_miller_array(cell, sg, case['dmin'], 0, True):
        hkl = [int(x) for x in hkl]
        print('gemmi %d %d %d %.12g' % (hkl[0], hkl[1], hkl[2], cell.calculate_d(hkl)))
    if 'number' in case:
        pymatgen_families(case, sg, asu, ops, cell)


mode = sys.argv[1]
if mode == 's':
    print_s(read_case(sys.argv[2]))
else:
    for path in sys.argv[2:]:
        print('case')
        print_classes(read_case(path))
