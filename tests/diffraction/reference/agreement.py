"""Scale-fitted agreement factors, independently of the library under test.

Input: lines "refl s iobs sigma weight fcalcsq" (the reflections in use, in the
order of the list). Prints
  best R Rw            R = sqrt(sum (k Ic - Io)^2 / sum Io^2) with the k that
                       minimises it, k = sum Io Ic / sum Ic^2; Rw likewise with
                       the weights, k = sum w Io Ic / sum w Ic^2
  twinned R Rw n       the same over groups of reflections whose s exceeds
                       their group's first by at most 1e-4 (sums of Io and Ic,
                       group weight 1 / sum sigma^2), and the number of groups
"""
import sys

import numpy as np

rows = []
with open(sys.argv[1]) as f:
    for line in f:
        words = line.split()
        if words and words[0] == 'refl':
            rows.append([float(w) for w in words[1:]])
s, io, sigma, w, ic = (np.array(column) for column in zip(*rows))


def best_r(io, ic, w):
    k = (io * ic).sum() / (ic * ic).sum()
    r = np.sqrt(((k * ic - io) ** 2).sum() / (io ** 2).sum())
    kw = (w * io * ic).sum() / (w * ic * ic).sum()
    rw = np.sqrt((w * (kw * ic - io) ** 2).sum() / (w * io ** 2).sum())
    return r, rw


print('best %.10g %.10g' % best_r(io, ic, w))

group = np.zeros(len(s), dtype=int)
first = s[0]
for j in range(1, len(s)):
    group[j] = group[j - 1]
    if s[j] > first + 1e-4:
        group[j] += 1
        first = s[j]
n = group[-1] + 1
io_sum = np.bincount(group, io, n)
ic_sum = np.bincount(group, ic, n)
weight = 1 / np.bincount(group, sigma ** 2, n)
print('twinned %.10g %.10g %d' % (best_r(io_sum, ic_sum, weight) + (n,)))
