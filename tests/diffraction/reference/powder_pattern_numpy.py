# A crystalline phase's calculated powder pattern computed from scratch:
# gemmi expands the CIF (argument 1) into the unit cell, periodictable gives
# the Waasmaier-Kirfel form factors and f' (Henke f1 - Z, f'' ignored),
# every reflection up to the pattern's end is summed on its own, with
# Lorentz 1/sin(2theta), polarisation (1 + cos^2 2theta)/2, slit aperture
# 1/sin(theta); reflections within 1e-4 rad in theta of a group's first are
# drawn with its pseudo-Voigt profile (FWHM^2 = U theta^2 + V theta + W,
# eta = Eta0 + Eta1 2theta) over +-trunc(5 FWHM(end)/step) points placed
# on the point below its 2theta.
# Argument 2: "lambda 2theta0 step n U V W Eta0 Eta1" (Angstrom, radians).
# Prints one line "calc <value>" per point.
import sys
import numpy as np
import gemmi
import periodictable
from periodictable import cromermann

structure = gemmi.read_small_structure(sys.argv[1])
structure.setup_cell_images()
lam, t0, step, n, U, V, W, eta0, eta1 = [float(v) for v in sys.argv[2].split()]
n = int(n)
cell = structure.cell
sites = structure.get_all_unit_cell_sites()
smax = np.sin((t0 + n * step) / 2) / lam
hmax = [int(2 * e * smax) + 1 for e in (cell.a, cell.b, cell.c)]
hkl = np.array([(h, k, l) for h in range(-hmax[0], hmax[0] + 1)
                for k in range(-hmax[1], hmax[1] + 1) for l in range(-hmax[2], hmax[2] + 1)
                if (h, k, l) != (0, 0, 0)], float)
s = np.array([0.5 * np.sqrt(cell.calculate_1_d2([int(v) for v in m])) for m in hkl])
keep = s < smax
hkl, s = hkl[keep], s[keep]
theta = np.arcsin(s * lam)
F = np.zeros(len(hkl), complex)
for site in sites:
    el = site.type_symbol
    f1 = periodictable.elements.symbol(el).xray.scattering_factors(wavelength=lam)[0]
    fprime = f1 - periodictable.elements.symbol(el).number
    f = np.asarray(cromermann.fxrayatstol(el, s)) + fprime
    b = 8 * np.pi ** 2 * site.u_iso
    x = np.array([site.fract.x, site.fract.y, site.fract.z])
    F += site.occ * f * np.exp(-b * s * s) * np.exp(2j * np.pi * hkl @ x)
I = np.abs(F) ** 2 / np.sin(2 * theta) * (1 + np.cos(2 * theta) ** 2) / 2 / np.sin(theta)
order = np.argsort(theta, kind="stable")
theta, I = theta[order], I[order]

def fwhm(t):
    return np.sqrt(max(U * t * t + V * t + W, 1e-10))

half = int(5 * fwhm((t0 + n * step) / 2) / step)
offsets = np.arange(-half, half + 1) * step
calc = np.zeros(n)
c = 0
while c < len(theta):
    group = c
    while group < len(theta) and theta[group] <= theta[c] + 1e-4:
        group += 1
    intensity = I[c:group].sum()
    tt = 2 * theta[c]
    below = int((tt - t0) / step)
    x = offsets - (tt - (t0 + below * step))
    H = fwhm(theta[c])
    eta = min(1, max(0, eta0 + eta1 * tt))
    gauss = 2 / H * np.sqrt(np.log(2) / np.pi) * np.exp(-4 * np.log(2) * x * x / (H * H))
    lorentz = 2 / (np.pi * H) / (1 + 4 * x * x / (H * H))
    row = (1 - eta) * gauss + eta * lorentz
    first = below - half
    for k in range(len(row)):
        p = first + k
        if 0 <= p < n:
            calc[p] += intensity * row[k]
    c = group
print("\n".join("calc %.9g" % v for v in calc))
