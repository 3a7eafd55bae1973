#ifndef QUILMORE_SPACEGROUP_SGMATH_H
#define QUILMORE_SPACEGROUP_SGMATH_H

#include "spacegroup/SgOps.h"

// Exact integer arithmetic shared by the space-group library. "Base" is the
// denominator in which a matrix or vector is scaled (12 for translations of
// the record, 72 for change-of-basis translations). Matrices are 3x3 row by
// row; Seitz-type matrices are 12 ints, rotation then translation.

namespace Quilmore
{
// a reduced into 0..b-1 (a unchanged when b <= 0).
int SgModPositive(int a, int b);
// a reduced into -b/2 < a <= b/2.
int SgModShort(int a, int b);
void SgVectorModPositive(int* v, int n, int b);
void SgVectorModShort(int* v, int n, int b);
// Rescales v from base oldBase to newBase in place; false (v unchanged)
// when a component is not exactly divisible.
bool SgChangeBaseFactor(int* v, int n, int oldBase, int newBase);

int SgGcd(int a, int b);              // non-negative, 0 when both are 0
int SgVectorGcd(const int* v, int n); // non-negative, 0 when all are 0
int SgLcm(int a, int b);              // 0 taken as 1, non-negative

bool SgRotationsEqual(const int a[9], const int b[9]);
bool SgRotationIsNegative(const int a[9], const int b[9]); // a == -b
void SgMatrixProduct(const int a[9], const int b[9], int ab[9]);
// av = a.v; reduced into 0..modBase-1 when modBase > 0.
void SgMatrixVector(const int a[9], const int v[3], int av[3], int modBase = 0);
int SgDeterminant(const int a[9]);
int SgTrace(const int a[9]);
void SgAdjugate(const int a[9], int adj[9]);
// inverse = base * a^-1, exactly; false when a is singular or the division
// is not exact. a is in base `base` (a = base * real matrix).
bool SgInverseMatrix(const int a[9], int inverse[9], int base);
// Inverse of a Seitz-type matrix (R in base rotBase, T in the same base as
// its result): (R^-1, -R^-1.T / rotBase); false when not exact.
bool SgInverseSeitzMx(const int rt[12], int inverse[12], int rotBase);
// (R1,T1).(R2,T2) = (R1R2, R1T2 + T1), translation reduced into 0..11.
void SgSeitzProduct(const SgSeitzOp& a, const SgSeitzOp& b, SgSeitzOp& ab);
// General product of 12-int matrices: the translation of a is multiplied by
// aTransFactor; the result's translation is reduced modulo transModBase when
// that is positive.
void SgSeitzProductBF(const int a[12], const int b[12], int ab[12], int aTransFactor,
                      int transModBase);

// Integer row-echelon reduction of the rows x cols matrix m (row-major), the
// same row operations applied to the companion (rows x companionCols) when
// given. Returns the rank.
int SgRowEchelon(int* m, int rows, int cols, int* companion, int companionCols);
// One solution of the reduced system m.x = b (b null: homogeneous). The
// caller presets the free variables in x (see SgFreeColumns); the pivot
// variables are written so that x / denominator solves the system, the
// smallest such denominator being returned (0 when m is not reduced).
int SgBackSubstitute(const int* m, int rank, int cols, const int* b, int* x);
// Free columns of a reduced matrix: their indices into freeCols (room for
// cols entries); returns their number.
int SgFreeColumns(const int* m, int rank, int cols, int* freeCols);
// One basis vector of the one-dimensional null space of the 3x3 matrix m,
// primitive and signed so that its last nonzero component is positive;
// false when the null space is not one-dimensional.
bool SgNullVector1D(const int m[9], int v[3]);

// Transposes the rows x cols matrix m in place (it becomes cols x rows).
// Returns 0, or -1 when memory runs out ("Error: Not enough core").
int SgTransposeMatrix(int* m, int rows, int cols);
// True when every entry off the main diagonal is zero.
bool SgIsDiagonal(const int* m, int rows, int cols);
// Brings the rows x cols matrix m to diagonal form by alternating row and
// column echelon steps, so that rowOps . m(before) . colOps = m(after).
// rowOps (rows x rows) and colOps (cols x cols) are written when given.
// Returns the number of nonzero diagonal entries, or -1 after an
// internal error.
int SgDiagonalise(int* m, int rows, int cols, int* rowOps, int* colOps);
} // namespace Quilmore

#endif
