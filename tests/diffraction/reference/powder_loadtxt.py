# A column file as numpy.loadtxt reads it (argument 1, skipping argument 2
# lines): "grid <rows> <first 2theta> <last 2theta> <step>", then one line
# "row <Iobs> <sigma>" per row, each value rounded to single precision.
import sys, numpy as np
d = np.loadtxt(sys.argv[1], skiprows=int(sys.argv[2]))
t = d[:, 0]
print('grid', len(d), '%.9g %.9g %.12g' % (t[0], t[-1], (t[-1] - t[0]) / (len(d) - 1)))
for i, s in d[:, 1:].astype(np.float32):
    print('row %.9g %.9g' % (i, s))
