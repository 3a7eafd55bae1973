"""Intensity corrections from theta, independently of the library under test.

Input: "rate f" (linear polarisation rate) and "theta t" lines (Bragg angles,
radians). Prints per theta
  corr lorentz slit polarisation pymatgen
with the Lorentz factor 1/sin(2 theta), the slit-aperture factor 1/sin(theta),
the polarisation factor (1 + A cos^2 2theta)/(1 + A), A = (1 - f)/(1 + f), and
the Lorentz-polarisation factor of an unpolarised beam as pymatgen's
XRDCalculator.get_pattern writes it, (1 + cos^2 2theta)/(sin^2 theta cos theta).
"""
import sys

import numpy as np

rate = 0.0
theta = []
with open(sys.argv[1]) as f:
    for line in f:
        words = line.split()
        if words and words[0] == 'rate':
            rate = float(words[1])
        elif words and words[0] == 'theta':
            theta.append(float(words[1]))
theta = np.array(theta)
a = (1 - rate) / (1 + rate)
lorentz = 1 / np.sin(2 * theta)
slit = 1 / np.sin(theta)
polarisation = (1 + a * np.cos(2 * theta) ** 2) / (1 + a)
pymatgen = (1 + np.cos(2 * theta) ** 2) / (np.sin(theta) ** 2 * np.cos(theta))
for values in zip(lorentz, slit, polarisation, pymatgen):
    print('corr %.12g %.12g %.12g %.12g' % values)
