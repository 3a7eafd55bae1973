# A background of points on a grid (argument 2: a line "2theta0 step n" in
# radians, then one line "2theta intensity" per point), continued beyond the
# end points along the end segments: argument 1 "linear" is numpy.interp,
# "spline" scipy's cubic spline with the end segments' slopes. Prints one
# line "value <background>" per grid point.
import sys
import numpy as np
lines = open(sys.argv[2]).read().split('\n')
t0, step, n = float(lines[0].split()[0]), float(lines[0].split()[1]), int(lines[0].split()[2])
x, y = np.array([[float(v) for v in l.split()] for l in lines[1:] if l.strip()]).T
t = t0 + step * np.arange(n)
s0, s1 = (y[1] - y[0]) / (x[1] - x[0]), (y[-1] - y[-2]) / (x[-1] - x[-2])
if sys.argv[1] == 'spline':
    from scipy.interpolate import CubicSpline
    v = CubicSpline(x, y, bc_type=((1, s0), (1, s1)))(t)
else:
    v = np.interp(t, x, y)
lo, hi = t < x[0], t > x[-1]
v[lo] = y[0] + (t[lo] - x[0]) * s0
v[hi] = y[-1] + (t[hi] - x[-1]) * s1
print('\n'.join('value %.9g' % a for a in v))
