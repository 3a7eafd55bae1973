# March-Dollase texture factors computed with numpy: argument 1 a case file
# with a line "cell a b c alpha beta gamma", a line "group <Hall or H-M>",
# lines "phase f r h k l" and lines "refl h k l". The directions equivalent
# to (h, k, l) are its images h.R under the rotations of gemmi's space group,
# an image and its opposite counted once; the angles are those of the
# reciprocal vectors in Cartesian coordinates (gemmi's fractionalisation
# matrix). Prints "factor <value>" per reflection.
import sys
import numpy as np
import gemmi

cell, group, phases, refls = None, None, [], []
for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    if words[0] == "cell":
        cell = gemmi.UnitCell(*[float(v) for v in words[1:7]])
    elif words[0] == "group":
        group = gemmi.SpaceGroup(" ".join(words[1:]))
    elif words[0] == "phase":
        phases.append([float(v) for v in words[1:6]])
    elif words[0] == "refl":
        refls.append([float(v) for v in words[1:4]])
frac = np.array(cell.fractionalization_matrix.tolist())
to_cartesian = lambda hkl: frac.T @ np.asarray(hkl, float)
rotations = [np.array(op.rot, float) / gemmi.Op.DEN for op in group.operations().sym_ops]
total = sum(p[0] for p in phases)
random = 0.0 if total >= 1 else 1 - total
norm = total if total >= 1 else 1.0
q = np.array([to_cartesian(r) for r in refls])
q /= np.linalg.norm(q, axis=1)[:, None]
factor = np.full(len(refls), random)
for f, r, *hkl in phases:
    directions = []
    for rot in rotations:
        image = np.asarray(hkl) @ rot
        if not any(np.abs(image - d).sum() < 1e-3 or np.abs(image + d).sum() < 1e-3 for d in directions):
            directions.append(image)
    for d in directions:
        u = to_cartesian(d)
        u /= np.linalg.norm(u)
        cos2 = (q @ u) ** 2
        factor += f / norm / len(directions) * (1 / r + (r * r - 1 / r) * cos2) ** -1.5
print("\n".join("factor %.9g" % v for v in factor))
