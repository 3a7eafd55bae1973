# d-spacings of gemmi's UnitCell (arguments 1 to 6: a, b, c in Angstrom,
# alpha, beta, gamma in degrees) for the reflections of argument 7, given as
# "h,k,l h,k,l ...". Prints "d <d in Angstrom>" per reflection.
import sys
import gemmi
cell = gemmi.UnitCell(*[float(v) for v in sys.argv[1:7]])
for m in sys.argv[7].split():
    print("d %.12g" % cell.calculate_d([int(round(float(v))) for v in m.split(",")]))
