# Peaks of pymatgen's XRDCalculator (X-ray, its own form factors, no f') or
# NDCalculator (neutron) for a structure: argument 1 "rutile", "corundum" or
# a CIF file; argument 2 "xray" or "neutron"; argument 3 the wavelength
# (Angstrom); argument 4 the largest 2theta (degrees); argument 5 Biso
# (Angstrom^2) of every atom. Prints "peak <2theta> <intensity>" with the
# strongest peak at 100.
import sys
import warnings
warnings.filterwarnings("ignore")
from pymatgen.core import Lattice, Structure
from pymatgen.analysis.diffraction.xrd import XRDCalculator
from pymatgen.analysis.diffraction.neutron import NDCalculator

name, kind, wavelength, max_two_theta, biso = sys.argv[1:6]
if name == "rutile":
    structure = Structure.from_spacegroup("P4_2/mnm", Lattice.tetragonal(4.594, 2.959),
                                          ["Ti", "O"], [[0, 0, 0], [0.3048, 0.3048, 0]])
elif name == "corundum":
    structure = Structure.from_spacegroup("R-3c", Lattice.hexagonal(4.759, 12.992),
                                          ["Al", "O"], [[0, 0, 0.3523], [0.3064, 0, 0.25]])
else:
    structure = Structure.from_file(name)
elements = {site.specie.symbol for site in structure}
dw = {e: float(biso) for e in elements}
if kind == "xray":
    calculator = XRDCalculator(wavelength=float(wavelength), debye_waller_factors=dw)
else:
    calculator = NDCalculator(wavelength=float(wavelength), debye_waller_factors=dw)
pattern = calculator.get_pattern(structure, scaled=True, two_theta_range=(0, float(max_two_theta)))
for x, y in zip(pattern.x, pattern.y):
    print("peak %.6f %.6f" % (x, y))
