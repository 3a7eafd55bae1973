#ifndef QUILMORE_GUI_TRACKBALL_H
#define QUILMORE_GUI_TRACKBALL_H

// The virtual trackball of the crystal's 3D view: the mouse (or a key)
// drags a point of a ball into another, and the rotation that carries the
// first to the second turns the crystal. Vectors are 3 floats, quaternions
// 4 floats (x, y, z, w), w last. Points are in the normalised coordinates
// of the view: -1 to 1 across its width and its height, y up. The ball's
// radius is kTrackballRadius in those coordinates.
//
// No GUI library and no OpenGL here: the view applies the results.

#include "foundations/General.h"

namespace Quilmore
{
constexpr REAL kTrackballRadius = 0.8f;

void TrackballVecZero(REAL* v);
void TrackballVecSet(REAL* v, REAL x, REAL y, REAL z);
// dst = src1 - src2
void TrackballVecSub(const REAL* src1, const REAL* src2, REAL* dst);
void TrackballVecCopy(const REAL* src, REAL* dst);
// dst = a x b
void TrackballVecCross(const REAL* a, const REAL* b, REAL* dst);
REAL TrackballVecLength(const REAL* v);
void TrackballVecScale(REAL* v, REAL factor);
// Scales v by 1 / its length.
void TrackballVecNormalise(REAL* v);
REAL TrackballVecDot(const REAL* a, const REAL* b);
// dst = src1 + src2
void TrackballVecAdd(const REAL* src1, const REAL* src2, REAL* dst);

// The z of the point (x, y) on the ball of radius r; beyond r / sqrt(2)
// from the centre the ball gives way to a hyperbolic sheet, so that a drag
// far from the centre still turns the crystal smoothly.
REAL TrackballProjectToSphere(REAL r, REAL x, REAL y);

// q := the rotation that drags (p1x, p1y) to (p2x, p2y) on the ball. Equal
// points, or points so close that the rotation axis has no direction, give
// the identity.
void TrackballRotation(REAL* q, REAL p1x, REAL p1y, REAL p2x, REAL p2y);

// q := the rotation by phi (radians) about the axis a (normalised in
// place). An axis of zero (or not finite) length gives the identity.
void QuaternionFromAxisAngle(REAL* a, REAL phi, REAL* q);

// dest := the rotation q2 followed by q1 (dest may be q2 itself). Every
// 98th composition of the process also normalises dest, so that rounding
// errors do not pile up while the user turns the crystal.
void QuaternionCompose(const REAL* q1, const REAL* q2, REAL* dest);
// Compositions since the last normalisation (0 to 97).
int GetQuaternionCompositionCount();
void ResetQuaternionCompositionCount();

// Divides each component by the length of q, so that a quaternion that
// rounding moved off unit length is a rotation again. (Dividing by the sum
// of the squares instead, as some trackballs do, only moves it as far to
// the other side of unit length.) A zero quaternion becomes the identity.
void QuaternionNormalise(REAL* q);

// The rotation matrix of q as 16 floats in the memory order that
// glMultMatrixf takes.
void QuaternionToMatrix(const REAL* q, REAL* m);
} // namespace Quilmore

#endif
