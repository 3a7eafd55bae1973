# The least-squares scale factors of two phases over a background, and the
# agreement factors with them, for the point-by-point R and Rw and the
# integrated R and Rw: numpy on the arrays the test wrote (argument 1).
# Prints one line "fit <scale0> <scale1> <factor>" per factor, in that order.
import sys, numpy as np
lines = open(sys.argv[1]).read().split('\n')
t0, step, _ = [float(x) for x in lines[0].split()]
nused, rmin, rmax = lines[1].split(); nused = int(nused); rmin = float(rmin); rmax = float(rmax)
data = np.array([[float(x) for x in l.split()] for l in lines[2:2 + 400]])
obs, sig, w, c0, c1, bg = data.T
iv = np.array([[int(x) for x in l.split()] for l in lines[2 + 400:] if l.strip()])
p = np.zeros(400, bool); p[:nused] = True
a = int(np.floor((rmin - t0) / step)); b = int(np.ceil((rmax - t0) / step))
p[max(a, 0):min(b, nused)] = False
C = np.stack([c0, c1], 1)
def point(weights):
    sw = np.sqrt(weights[p])
    s = np.linalg.lstsq(C[p] * sw[:, None], (obs - bg)[p] * sw, rcond=None)[0]
    calc = bg + C @ s
    return s, np.sqrt(np.sum(weights[p] * (calc - obs)[p] ** 2) / np.sum(weights[p] * obs[p] ** 2))
def integrated(weighted):
    I = np.array([[C[f:l + 1, j].sum() for j in range(2)] for f, l in iv])
    O = np.array([obs[f:l + 1].sum() for f, l in iv])
    G = np.array([bg[f:l + 1].sum() for f, l in iv])
    W = np.array([1 / (sig[f:l + 1] ** 2).sum() for f, l in iv]) if weighted else np.ones(len(iv))
    sw = np.sqrt(W)
    s = np.linalg.lstsq(I * sw[:, None], (O - G) * sw, rcond=None)[0]
    Cint = G + I @ s
    return s, np.sqrt(np.sum(W * (Cint - O) ** 2) / np.sum(W * O ** 2))
for s, r in (point(np.ones(400)), point(w), integrated(False), integrated(True)):
    print('fit %.9g %.9g %.9g' % (s[0], s[1], r))
