#include "spacegroup/sgsetting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgformat.h" // RTMx2XYZ for the written operator
#include "spacegroup/sghall.h"   // SgOpsParseHall of the reference symbols
#include "spacegroup/sgltr.h"    // SgOpsClear, SgOpsCompare
#include "spacegroup/sgmath.h"
#include "spacegroup/sgnumberdata.h" // reference Hall symbol and point group of a number
#include "spacegroup/sgtidy.h"

namespace Quilmore
{
namespace
{
// The setting analysis belongs to the space-group type module, whose name
// the internal-error texts carry.
const char* const kSourceName = "sgtype";

typedef long long Wide;

constexpr int kNbNumbers = 230;
// Origin shifts are solved in the translation base of a change of basis.
constexpr int kShiftBase = SgCTBF;
// Lattice vectors tried as cell edges in the planes of the monoclinic,
// tetragonal, trigonal and hexagonal groups: combinations of a reduced
// basis of the plane with coefficients up to this size.
constexpr int kPlaneCoefficientRange = 2;
// Of those, the shortest kept.
constexpr int kMaxPlaneVectors = 24;

enum Family
{
   Triclinic,
   Monoclinic,
   Orthorhombic,
   Tetragonal,
   Trigonal,
   Hexagonal,
   Cubic
};

// The point-group identifiers are listed family by family.
Family FamilyOfClass(SgPointGroupId pointGroupClass)
{
   if (pointGroupClass <= SgPG_1b) return Triclinic;
   if (pointGroupClass <= SgPG_2_m) return Monoclinic;
   if (pointGroupClass <= SgPG_mmm) return Orthorhombic;
   if (pointGroupClass <= SgPG_4_mmm) return Tetragonal;
   if (pointGroupClass <= SgPG_3b1m) return Trigonal;
   if (pointGroupClass <= SgPG_6_mmm) return Hexagonal;
   return Cubic;
}

bool SameVector(const int a[3], const int b[3])
{
   return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool IsZeroVector(const int v[3])
{
   return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// The rotation of determinant 1 among R and -R.
void ProperPart(const int R[9], int proper[9])
{
   const int sign = SgDeterminant(R) < 0 ? -1 : 1;
   for (int i = 0; i < 9; i++)
      proper[i] = sign * R[i];
}

// A vector (twelfths) of the record's lattice: a whole cell translation
// plus one of its lattice translations.
bool IsLatticeVector(const SgOps& ops, const int v[3])
{
   int reduced[3] = {v[0], v[1], v[2]};
   SgVectorModPositive(reduced, 3, SgSTBF);
   for (int i = 0; i < ops.nLTr; i++)
      if (SameVector(ops.LTr[i], reduced)) return true;
   return false;
}

// The shortest lattice vector (twelfths) along the integer direction d.
void ShortestAlong(const SgOps& ops, const int d[3], int v[3])
{
   for (int divisor = SgSTBF; divisor >= 1; divisor--)
   {
      if ((d[0] * SgSTBF) % divisor != 0 || (d[1] * SgSTBF) % divisor != 0 ||
          (d[2] * SgSTBF) % divisor != 0)
         continue;
      const int candidate[3] = {d[0] * SgSTBF / divisor, d[1] * SgSTBF / divisor,
                                d[2] * SgSTBF / divisor};
      if (IsLatticeVector(ops, candidate))
      {
         std::memcpy(v, candidate, sizeof(candidate));
         return;
      }
   }
}

typedef std::vector<std::vector<int>> VectorList;

Wide Dot(const int a[3], const int b[3])
{
   return static_cast<Wide>(a[0]) * b[0] + static_cast<Wide>(a[1]) * b[1] +
          static_cast<Wide>(a[2]) * b[2];
}

// Lagrange's reduction of a plane basis: without a metric of the cell the
// record's own coordinates measure length, so that the search below does
// not depend on how skewed a basis the plane came with.
void ReducePlaneBasis(int u[3], int w[3])
{
   for (int round = 0; round < 100; round++)
   {
      if (Dot(w, w) < Dot(u, u))
         for (int i = 0; i < 3; i++)
            std::swap(u[i], w[i]);
      const Wide uu = Dot(u, u);
      if (uu == 0) return;
      const Wide uw = Dot(u, w);
      const Wide quotient = (2 * uw + (uw >= 0 ? uu : -uu)) / (2 * uu);
      if (quotient == 0) return;
      for (int i = 0; i < 3; i++)
         w[i] -= static_cast<int>(quotient * u[i]);
   }
}

// A basis (twelfths) of the plane lattice {v of the lattice : M.v = 0}.
bool PlaneBasis(const SgOps& ops, const int M[9], int u[3], int w[3])
{
   int primitive[9] = {SgSTBF, 0, 0, 0, SgSTBF, 0, 0, 0, SgSTBF};
   const bool hadError = SgHasError();
   if (ops.nLTr > 1 && SgPrimitiveCell(ops, primitive) != 0)
   {
      if (!hadError) SgClearError();
      return false;
   }
   // In the coordinates of the primitive cell the plane is the integer
   // null space of M.P: through U.(M.P).V = D, the columns of V whose
   // diagonal entry vanishes.
   int diagonal[9];
   int rowOps[9];
   int colOps[9];
   SgMatrixProduct(M, primitive, diagonal);
   if (SgDiagonalise(diagonal, 3, 3, rowOps, colOps) != 1)
   {
      if (!hadError) SgClearError();
      return false;
   }
   int* basis[2] = {u, w};
   int nFound = 0;
   for (int j = 0; j < 3 && nFound < 2; j++)
   {
      if (diagonal[j * 3 + j] != 0) continue;
      const int coordinates[3] = {colOps[j], colOps[3 + j], colOps[6 + j]};
      SgMatrixVector(primitive, coordinates, basis[nFound++]);
   }
   if (nFound != 2) return false;
   ReducePlaneBasis(u, w);
   return true;
}

// Short lattice vectors v (twelfths) with M.v = 0, shortest first.
VectorList PlaneVectors(const SgOps& ops, const int M[9])
{
   VectorList vectors;
   int u[3];
   int w[3];
   if (!PlaneBasis(ops, M, u, w)) return vectors;
   for (int i = -kPlaneCoefficientRange; i <= kPlaneCoefficientRange; i++)
      for (int k = -kPlaneCoefficientRange; k <= kPlaneCoefficientRange; k++)
         if (i != 0 || k != 0)
            vectors.push_back({i * u[0] + k * w[0], i * u[1] + k * w[1], i * u[2] + k * w[2]});
   std::stable_sort(vectors.begin(), vectors.end(),
                    [](const std::vector<int>& a, const std::vector<int>& b)
                    { return Dot(a.data(), a.data()) < Dot(b.data(), b.data()); });
   if (vectors.size() > static_cast<size_t>(kMaxPlaneVectors)) vectors.resize(kMaxPlaneVectors);
   return vectors;
}

// One operation of the record, with its proper rotation.
struct OperationAxis
{
   int type;
   int order; // of the proper part
   int axis[3];
   int proper[9];
};

std::vector<OperationAxis> OperationAxes(const SgOps& ops)
{
   std::vector<OperationAxis> axes;
   for (int k = 1; k < ops.nSeitz; k++)
   {
      SgRotInfo info;
      OperationAxis entry;
      entry.type = SgRotationInfo(ops.Seitz[k].R, &info);
      entry.order = std::abs(entry.type);
      std::memcpy(entry.axis, info.axis, sizeof(entry.axis));
      ProperPart(ops.Seitz[k].R, entry.proper);
      if (entry.order > 1) axes.push_back(entry);
   }
   return axes;
}

void AddSecondary(SgAxes& axes, const int axis[3], bool proper)
{
   for (int i = 0; i < axes.nSecondary; i++)
      if (SameVector(axes.secondary[i], axis))
      {
         axes.secondaryProper[i] |= proper ? 1 : 0;
         return;
      }
   if (axes.nSecondary == 12) return;
   std::memcpy(axes.secondary[axes.nSecondary], axis, 3 * sizeof(int));
   axes.secondaryProper[axes.nSecondary] = proper ? 1 : 0;
   axes.nSecondary++;
}

// The order of the principal rotation of a family.
int PrincipalOrder(Family family, const std::vector<OperationAxis>& operations)
{
   switch (family)
   {
   case Triclinic:
      return 1;
   case Monoclinic:
      return 2;
   case Orthorhombic:
      return 2;
   case Cubic:
      return 3;
   default:
      break;
   }
   int order = 1;
   for (const OperationAxis& op : operations)
      order = std::max(order, op.order);
   return order;
}

// The cell edges of the cubic cell lie along the 4-folds, or along the
// 2-folds when there is no 4-fold (23, m-3).
int CubicEdgeOrder(const std::vector<OperationAxis>& operations)
{
   for (const OperationAxis& op : operations)
      if (op.order == 4) return 4;
   return 2;
}

// Principal and secondary axes of a record whose family is known.
void LocateAxes(const SgOps& ops, Family family, SgAxes& axes)
{
   std::memset(&axes, 0, sizeof(axes));
   const std::vector<OperationAxis> operations = OperationAxes(ops);
   axes.principalOrder = PrincipalOrder(family, operations);
   const bool centric = ops.centricCode == 2;
   const int secondaryOrder = family == Cubic ? CubicEdgeOrder(operations) : 2;
   for (const OperationAxis& op : operations)
      if (family != Orthorhombic && op.order == axes.principalOrder && IsZeroVector(axes.principal))
         std::memcpy(axes.principal, op.axis, sizeof(axes.principal));
   if (family == Monoclinic) return;
   for (const OperationAxis& op : operations)
      if (op.order == secondaryOrder && !SameVector(op.axis, axes.principal))
         AddSecondary(axes, op.axis, op.type > 0 || centric);
}

// ---------------------------------------------------------------------
// Orientation variants.

bool InList(const int axis[3], const int (*list)[3], int n)
{
   for (int i = 0; i < n; i++)
      if (SameVector(axis, list[i])) return true;
   return false;
}

// Directions (last nonzero component positive) of the second and third
// positions of the Hermann-Mauguin symbol.
const int kHexagonalSecond[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
const int kHexagonalThird[3][3] = {{-1, 1, 0}, {1, 2, 0}, {2, 1, 0}};
const int kTetragonalSecond[2][3] = {{1, 0, 0}, {0, 1, 0}};
const int kTetragonalThird[2][3] = {{1, 1, 0}, {-1, 1, 0}};

struct VariantPair
{
   SgPointGroupId pointGroupClass;
   SgPointGroupId alongSecond; // the variant when the chosen axis is in the second position
   SgPointGroupId alongThird;
};

// The 2-fold (or, in 3m, the mirror normal) that tells the variants apart
// is looked for first among the proper 2-folds.
const VariantPair kVariants[] = {
    {SgPG_32, SgPG_321, SgPG_312},     {SgPG_3m, SgPG_3m1, SgPG_31m},
    {SgPG_3bm, SgPG_3bm1, SgPG_3b1m},  {SgPG_6bm2, SgPG_6b2m, SgPG_6bm2},
    {SgPG_4bm2, SgPG_4b2m, SgPG_4bm2},
};

const VariantPair* VariantsOf(SgPointGroupId pointGroupClass)
{
   for (const VariantPair& pair : kVariants)
      if (pair.pointGroupClass == pointGroupClass) return &pair;
   return nullptr;
}

// A secondary direction: a proper one when there is one.
const int* TellingAxis(const SgAxes& axes)
{
   for (int i = 0; i < axes.nSecondary; i++)
      if (axes.secondaryProper[i]) return axes.secondary[i];
   return axes.nSecondary > 0 ? axes.secondary[0] : nullptr;
}

SgPointGroupId RefineOrientation(const SgAxes& axes, SgPointGroupId pointGroupClass)
{
   const VariantPair* pair = VariantsOf(pointGroupClass);
   const int zAxis[3] = {0, 0, 1};
   if (pair == nullptr || !SameVector(axes.principal, zAxis)) return pointGroupClass;
   const int* axis = TellingAxis(axes);
   if (axis == nullptr) return pointGroupClass;
   const bool tetragonal = pointGroupClass == SgPG_4bm2;
   if (tetragonal ? InList(axis, kTetragonalSecond, 2) : InList(axis, kHexagonalSecond, 3))
      return pair->alongSecond;
   if (tetragonal ? InList(axis, kTetragonalThird, 2) : InList(axis, kHexagonalThird, 3))
      return pair->alongThird;
   return pointGroupClass;
}

// ---------------------------------------------------------------------
// The reference settings, parsed once.

struct RotationSet
{
   int n = 0;
   int R[2 * SgOps_mSeitz][9];

   bool Contains(const int r[9]) const
   {
      for (int i = 0; i < n; i++)
         if (SgRotationsEqual(R[i], r)) return true;
      return false;
   }
   void Add(const int r[9])
   {
      if (Contains(r) || n == 2 * SgOps_mSeitz) return;
      std::memcpy(R[n++], r, 9 * sizeof(int));
   }
   // Closes the set under products.
   void Close()
   {
      for (int i = 0; i < n; i++)
         for (int j = 0; j < n; j++)
         {
            int product[9];
            SgMatrixProduct(R[i], R[j], product);
            Add(product);
         }
   }
};

struct ReferenceGroup
{
   bool valid = false;
   SgOps tidy;
   char letter = 0;
   // Operations (indices into tidy.Seitz) whose rotations generate the
   // point group apart from the inversion.
   int nGenerators = 0;
   int generators[4];
};

void ChooseGenerators(ReferenceGroup& reference)
{
   RotationSet generated;
   const int identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
   generated.Add(identity);
   for (int k = 1; k < reference.tidy.nSeitz && reference.nGenerators < 4; k++)
   {
      if (generated.Contains(reference.tidy.Seitz[k].R)) continue;
      reference.generators[reference.nGenerators++] = k;
      generated.Add(reference.tidy.Seitz[k].R);
      generated.Close();
   }
}

ReferenceGroup BuildReference(int number)
{
   ReferenceGroup reference;
   SgOpsClear(reference.tidy);
   const char* hall = SgReferenceHallSymbol(number);
   const bool hadError = SgHasError();
   if (hall == nullptr || SgOpsParseHall(hall, reference.tidy, SgHall_Strict) < 0 ||
       SgOpsTidy(reference.tidy) != 0)
   {
      if (!hadError) SgClearError();
      return reference;
   }
   reference.valid = true;
   reference.letter = SgLatticeLetter(reference.tidy.nLTr, reference.tidy.LTr);
   ChooseGenerators(reference);
   return reference;
}

// Index = number; built on first use (thread-safe initialisation).
const std::vector<ReferenceGroup>& References()
{
   static const std::vector<ReferenceGroup> references = []
   {
      std::vector<ReferenceGroup> built(kNbNumbers + 1);
      for (int number = 1; number <= kNbNumbers; number++)
         built[number] = BuildReference(number);
      return built;
   }();
   return references;
}

// ---------------------------------------------------------------------
// Trial changes of basis. A trial that fails is no error of the caller's:
// the error text it leaves is cleared unless an error was stored before.

int QuietChangeBasis(SgOps& ops, const SgChangeOfBasis& cb)
{
   const bool hadError = SgHasError();
   const int result = SgOpsChangeBasis(ops, cb);
   if (result < 0 && !hadError) SgClearError();
   return result;
}

bool QuietInvert(SgChangeOfBasis& cb)
{
   const bool hadError = SgHasError();
   const bool inverted = SgChangeOfBasisInvert(cb);
   if (!inverted && !hadError) SgClearError();
   return inverted;
}

// The translation (twelfths) of the record's operation with rotation R,
// the inversion-related ones included; false when R is not in the group.
bool TranslationOf(const SgOps& ops, const int R[9], int T[3])
{
   for (int k = 0; k < ops.nSeitz; k++)
   {
      const SgSeitzOp& op = ops.Seitz[k];
      if (SgRotationsEqual(op.R, R))
      {
         std::memcpy(T, op.T, 3 * sizeof(int));
         return true;
      }
      if (ops.centricCode == 2 && SgRotationIsNegative(op.R, R))
      {
         for (int i = 0; i < 3; i++)
            T[i] = SgModPositive(ops.inversionT[i] - op.T[i], SgSTBF);
         return true;
      }
   }
   return false;
}

// The record's operations in a new cell, before any origin shift: the
// translations in 72nds, since a cell of a third or half the volume
// splits the record's twelfths further.
struct MovedGroup
{
   int nOperations = 0;
   int R[SgOps_mSeitz][9];
   int T[SgOps_mSeitz][3];
   bool centric = false;
   int inversionT[3] = {0, 0, 0};
};

// x' = (CBMx / 12).x: v (twelfths) to 72nds of the new cell; false when
// not whole.
bool MoveTranslation(const int cbMx[9], const int v[3], int moved[3])
{
   int product[3];
   SgMatrixVector(cbMx, v, product);
   for (int i = 0; i < 3; i++)
   {
      // (CBMx / 12) (v / 12) in 72nds is CBMx.v / 2.
      if (product[i] % 2 != 0) return false;
      moved[i] = SgModPositive(product[i] / 2, kShiftBase);
   }
   return true;
}

// Z^-1.R.Z with CBMx = 12 Z^-1 and Z in twelfths; false when not integral.
bool MoveRotation(const int cbMx[9], const int Z[9], const int R[9], int moved[9])
{
   int left[9];
   int product[9];
   SgMatrixProduct(cbMx, R, left);
   SgMatrixProduct(left, Z, product);
   for (int i = 0; i < 9; i++)
   {
      if (product[i] % (SgSTBF * SgCRBF) != 0) return false;
      moved[i] = product[i] / (SgSTBF * SgCRBF);
   }
   return true;
}

bool MoveGroup(const SgOps& ops, const int Z[9], const int cbMx[9], MovedGroup& moved)
{
   moved.nOperations = ops.nSeitz;
   for (int k = 0; k < ops.nSeitz; k++)
      if (!MoveRotation(cbMx, Z, ops.Seitz[k].R, moved.R[k]) ||
          !MoveTranslation(cbMx, ops.Seitz[k].T, moved.T[k]))
         return false;
   moved.centric = ops.centricCode == 2;
   return !moved.centric || MoveTranslation(cbMx, ops.inversionT, moved.inversionT);
}

// The translation (72nds) of the moved operation with rotation R.
bool MovedTranslationOf(const MovedGroup& moved, const int R[9], int T[3])
{
   for (int k = 0; k < moved.nOperations; k++)
   {
      if (SgRotationsEqual(moved.R[k], R))
      {
         std::memcpy(T, moved.T[k], 3 * sizeof(int));
         return true;
      }
      if (moved.centric && SgRotationIsNegative(moved.R[k], R))
      {
         for (int i = 0; i < 3; i++)
            T[i] = SgModPositive(moved.inversionT[i] - moved.T[k][i], kShiftBase);
         return true;
      }
   }
   return false;
}

bool SameRotations(const MovedGroup& moved, const SgOps& reference)
{
   if (moved.nOperations != reference.nSeitz || moved.centric != (reference.centricCode == 2))
      return false;
   for (int k = 0; k < reference.nSeitz; k++)
   {
      int T[3];
      if (!MovedTranslationOf(moved, reference.Seitz[k].R, T)) return false;
   }
   return true;
}

// The reference lattice, carried into the record's cell by Z, lies in the
// record's lattice (the columns of Z, the new cell edges, are lattice
// vectors of the record by construction); with cells of equal
// lattice-point density the two are then one.
bool SameLattice(const SgOps& ops, const int Z[9], const SgOps& reference)
{
   const Wide latticePoints = static_cast<Wide>(SgDeterminant(Z)) * ops.nLTr;
   if (latticePoints != static_cast<Wide>(SgSTBF) * SgSTBF * SgSTBF * reference.nLTr) return false;
   for (int i = 1; i < reference.nLTr; i++)
   {
      int image[3];
      SgMatrixVector(Z, reference.LTr[i], image);
      for (int k = 0; k < 3; k++)
      {
         if (image[k] % SgSTBF != 0) return false;
         image[k] /= SgSTBF;
      }
      if (!IsLatticeVector(ops, image)) return false;
   }
   return true;
}

// x with d.x = c modulo kShiftBase, or false when there is none.
bool SolveCongruence(Wide d, Wide c, int& x)
{
   const Wide base = kShiftBase;
   d = ((d % base) + base) % base;
   c = ((c % base) + base) % base;
   if (d == 0)
   {
      x = 0;
      return c == 0;
   }
   const Wide g = SgGcd(static_cast<int>(d), kShiftBase);
   if (c % g != 0) return false;
   const Wide modulus = base / g;
   for (Wide candidate = 0; candidate < modulus; candidate++)
      if ((d / g * candidate - c / g) % modulus == 0)
      {
         x = static_cast<int>(candidate);
         return true;
      }
   return false;
}

// One shift s (72nds) with A.s = b modulo 72, A of nRows x 3: through the
// diagonal form U.A.V = D, D.y = U.b and s = V.y.
bool SolveShift(const int* A, const int* b, int nRows, int shift[3])
{
   constexpr int maxRows = 12;
   int diagonal[maxRows * 3];
   int rowOps[maxRows * maxRows];
   int colOps[9];
   std::memcpy(diagonal, A, nRows * 3 * sizeof(int));
   const bool hadError = SgHasError();
   if (SgDiagonalise(diagonal, nRows, 3, rowOps, colOps) < 0)
   {
      if (!hadError) SgClearError();
      return false;
   }
   int y[3] = {0, 0, 0};
   for (int i = 0; i < nRows; i++)
   {
      Wide transformed = 0;
      for (int j = 0; j < nRows; j++)
         transformed += static_cast<Wide>(rowOps[i * nRows + j]) * b[j];
      const Wide d = i < 3 ? diagonal[i * 3 + i] : 0;
      int solution = 0;
      if (!SolveCongruence(d, transformed, solution)) return false;
      if (i < 3) y[i] = solution;
   }
   for (int row = 0; row < 3; row++)
   {
      Wide s = 0;
      for (int k = 0; k < 3; k++)
         s += static_cast<Wide>(colOps[row * 3 + k]) * y[k];
      shift[row] = static_cast<int>(((s % kShiftBase) + kShiftBase) % kShiftBase);
   }
   return true;
}

// One condition on the origin shift s: the record's operation (R, T)
// becomes (R, T + (I - R).s), which must equal the reference's (R, Tref)
// up to a lattice translation.
struct ShiftCondition
{
   int R[9];
   int difference[3]; // Tref - T, 72nds
};

// The shift s (72nds) that moves the record's operations onto the
// reference's; the generators and the inversion decide it. Every lattice
// translation of each condition is tried.
bool SolveOriginShift(const MovedGroup& moved, const ReferenceGroup& reference, int shift[3])
{
   ShiftCondition conditions[5];
   int nConditions = 0;
   const int minusIdentity[9] = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
   for (int g = 0; g <= reference.nGenerators; g++)
   {
      const bool inversion = g == reference.nGenerators;
      if (inversion && reference.tidy.centricCode != 2) break;
      const int* R = inversion ? minusIdentity : reference.tidy.Seitz[reference.generators[g]].R;
      int expected[3];
      int actual[3];
      if (!TranslationOf(reference.tidy, R, expected) || !MovedTranslationOf(moved, R, actual))
         return false;
      ShiftCondition& condition = conditions[nConditions++];
      std::memcpy(condition.R, R, sizeof(condition.R));
      for (int i = 0; i < 3; i++)
         condition.difference[i] = (kShiftBase / SgSTBF) * expected[i] - actual[i];
   }
   const int nLTr = reference.tidy.nLTr;
   int nCombinations = 1;
   for (int c = 0; c < nConditions; c++)
      nCombinations *= nLTr;
   for (int combination = 0; combination < nCombinations; combination++)
   {
      int A[15 * 3];
      int b[15];
      int code = combination;
      for (int c = 0; c < nConditions; c++, code /= nLTr)
      {
         const int* centring = reference.tidy.LTr[code % nLTr];
         for (int row = 0; row < 3; row++)
         {
            for (int col = 0; col < 3; col++)
               A[(3 * c + row) * 3 + col] = (row == col ? 1 : 0) - conditions[c].R[row * 3 + col];
            b[3 * c + row] = conditions[c].difference[row] + (kShiftBase / SgSTBF) * centring[row];
         }
      }
      if (nConditions == 0)
      {
         shift[0] = shift[1] = shift[2] = 0;
         return true;
      }
      if (SolveShift(A, b, 3 * nConditions, shift)) return true;
   }
   return false;
}

// Whether the record, moved by cb and tidied, is the reference.
bool MapsOntoReference(const SgOps& ops, const SgChangeOfBasis& cb, const SgOps& referenceTidy)
{
   SgOps moved = ops;
   if (QuietChangeBasis(moved, cb) < 0) return false;
   const bool hadError = SgHasError();
   if (SgOpsTidy(moved) != 0)
   {
      if (!hadError) SgClearError();
      return false;
   }
   return SgOpsCompare(moved, referenceTidy) == 0;
}

// ---------------------------------------------------------------------
// Candidate cells: columns are the new cell edges in twelfths of the
// record's edges.

struct Basis
{
   int Z[9];
};

void AddBasis(std::vector<Basis>& bases, const int a[3], const int b[3], const int c[3])
{
   Basis basis;
   for (int row = 0; row < 3; row++)
   {
      basis.Z[row * 3] = a[row];
      basis.Z[row * 3 + 1] = b[row];
      basis.Z[row * 3 + 2] = c[row];
   }
   if (SgDeterminant(basis.Z) > 0) bases.push_back(basis);
}

void Negated(const int v[3], int negated[3])
{
   for (int i = 0; i < 3; i++)
      negated[i] = -v[i];
}

// The shortest lattice vectors along the secondary axes, both ways.
VectorList SecondaryEdges(const SgOps& ops, const SgAxes& axes)
{
   VectorList edges;
   for (int i = 0; i < axes.nSecondary; i++)
   {
      int edge[3];
      ShortestAlong(ops, axes.secondary[i], edge);
      edges.push_back({edge[0], edge[1], edge[2]});
      edges.push_back({-edge[0], -edge[1], -edge[2]});
   }
   return edges;
}

// Proper rotations of the given order about the principal axis.
std::vector<std::vector<int>> PrincipalRotations(const SgOps& ops, int order, const int axis[3])
{
   std::vector<std::vector<int>> rotations;
   for (const OperationAxis& op : OperationAxes(ops))
      if (op.order == order && (axis == nullptr || SameVector(op.axis, axis)))
         rotations.push_back(std::vector<int>(op.proper, op.proper + 9));
   return rotations;
}

// Any primitive cell serves; none found is an internal error (-1).
int TriclinicBases(const SgOps& ops, std::vector<Basis>& bases)
{
   Basis basis = {{SgSTBF, 0, 0, 0, SgSTBF, 0, 0, 0, SgSTBF}};
   if (ops.nLTr > 1 && SgPrimitiveCell(ops, basis.Z) != 0) return -1;
   bases.push_back(basis);
   return 0;
}

void MonoclinicBases(const SgOps& ops, const SgAxes& axes, std::vector<Basis>& bases)
{
   int bEdge[3];
   ShortestAlong(ops, axes.principal, bEdge);
   const std::vector<std::vector<int>> twoFolds = PrincipalRotations(ops, 2, axes.principal);
   if (twoFolds.empty()) return;
   int planeEquation[9];
   SgRotationPowerSum(twoFolds[0].data(), 2, planeEquation);
   const VectorList plane = PlaneVectors(ops, planeEquation);
   int minusB[3];
   Negated(bEdge, minusB);
   for (const int* b : {static_cast<const int*>(bEdge), static_cast<const int*>(minusB)})
      for (const std::vector<int>& a : plane)
         for (const std::vector<int>& c : plane)
            if (a != c) AddBasis(bases, a.data(), b, c.data());
}

void OrthorhombicBases(const SgOps& ops, const SgAxes& axes, std::vector<Basis>& bases)
{
   if (axes.nSecondary != 3) return;
   int edges[3][3];
   for (int i = 0; i < 3; i++)
      ShortestAlong(ops, axes.secondary[i], edges[i]);
   int order[3] = {0, 1, 2};
   do
   {
      int minusC[3];
      Negated(edges[order[2]], minusC);
      AddBasis(bases, edges[order[0]], edges[order[1]], edges[order[2]]);
      AddBasis(bases, edges[order[0]], edges[order[1]], minusC);
   } while (std::next_permutation(order, order + 3));
}

// c along the principal axis, a along a secondary axis or in the plane,
// b the image of a by the 4-fold or 3-fold.
void UniqueAxisBases(const SgOps& ops, const SgAxes& axes, Family family, std::vector<Basis>& bases)
{
   const int turnOrder = family == Tetragonal ? 4 : 3;
   const std::vector<std::vector<int>> turns = PrincipalRotations(ops, turnOrder, axes.principal);
   if (turns.empty()) return;
   int cEdge[3];
   ShortestAlong(ops, axes.principal, cEdge);
   int minusC[3];
   Negated(cEdge, minusC);
   int planeEquation[9];
   SgRotationPowerSum(turns[0].data(), turnOrder, planeEquation);
   VectorList aEdges = SecondaryEdges(ops, axes);
   for (const std::vector<int>& v : PlaneVectors(ops, planeEquation))
      if (std::find(aEdges.begin(), aEdges.end(), v) == aEdges.end()) aEdges.push_back(v);
   for (const int* c : {static_cast<const int*>(cEdge), static_cast<const int*>(minusC)})
      for (const std::vector<int>& turn : turns)
         for (const std::vector<int>& a : aEdges)
         {
            int b[3];
            SgMatrixVector(turn.data(), a.data(), b);
            AddBasis(bases, a.data(), b, c);
         }
}

// a along a cubic edge, b and c its images by a 3-fold.
void CubicBases(const SgOps& ops, const SgAxes& axes, std::vector<Basis>& bases)
{
   const std::vector<std::vector<int>> threeFolds = PrincipalRotations(ops, 3, nullptr);
   for (const std::vector<int>& turn : threeFolds)
      for (const std::vector<int>& a : SecondaryEdges(ops, axes))
      {
         int b[3];
         int c[3];
         SgMatrixVector(turn.data(), a.data(), b);
         SgMatrixVector(turn.data(), b, c);
         AddBasis(bases, a.data(), b, c);
      }
}

// 0, or -1 after an internal error.
int CandidateBases(const SgOps& ops, Family family, const SgAxes& axes, std::vector<Basis>& bases)
{
   switch (family)
   {
   case Triclinic:
      return TriclinicBases(ops, bases);
   case Monoclinic:
      MonoclinicBases(ops, axes, bases);
      break;
   case Orthorhombic:
      OrthorhombicBases(ops, axes, bases);
      break;
   case Cubic:
      CubicBases(ops, axes, bases);
      break;
   default:
      UniqueAxisBases(ops, axes, family, bases);
      break;
   }
   return 0;
}

// The change of basis to the cell of Z (x' = Z^-1.x), without shift.
bool CellChange(const int Z[9], SgChangeOfBasis& cb)
{
   SgChangeOfBasisIdentity(cb);
   if (!SgInverseMatrix(Z, cb.CBMx, SgCRBF)) return false;
   std::memcpy(cb.InvCBMx, Z, 9 * sizeof(int));
   return true;
}

// The number of the reference that the record takes in the cell of Z,
// with the whole change of basis; 0 when none does.
int TryCell(const SgOps& ops, const int Z[9], const std::vector<int>& numbers,
            SgChangeOfBasis& found)
{
   // The new cell holds as many lattice points as a reference cell.
   const Wide latticePoints = static_cast<Wide>(SgDeterminant(Z)) * ops.nLTr;
   const Wide cellVolume = SgSTBF * SgSTBF * SgSTBF;
   if (latticePoints % cellVolume != 0 || latticePoints / cellVolume > 4) return 0;
   SgChangeOfBasis cb;
   MovedGroup moved;
   if (!CellChange(Z, cb) || !MoveGroup(ops, Z, cb.CBMx, moved)) return 0;
   const std::vector<ReferenceGroup>& references = References();
   for (const int number : numbers)
   {
      const ReferenceGroup& reference = references[number];
      if (!SameLattice(ops, Z, reference.tidy) || !SameRotations(moved, reference.tidy)) continue;
      int shift[3];
      if (!SolveOriginShift(moved, reference, shift)) continue;
      SgChangeOfBasis withShift = cb;
      std::memcpy(withShift.CBMx + 9, shift, sizeof(shift));
      if (!QuietInvert(withShift)) continue;
      if (!MapsOntoReference(ops, withShift, reference.tidy)) continue;
      found = withShift;
      return number;
   }
   return 0;
}

// The numbers whose point group is of the class; -1 when a reference
// setting did not parse.
int NumbersOfClass(SgPointGroupId pointGroupClass, std::vector<int>& numbers)
{
   const std::vector<ReferenceGroup>& references = References();
   for (int number = 1; number <= kNbNumbers; number++)
   {
      if (SgPointGroupClass(SgNumberPointGroup(number)) != pointGroupClass) continue;
      if (!references[number].valid) return SgInternalError(-1, kSourceName, __LINE__);
      numbers.push_back(number);
   }
   return 0;
}

bool IsIdentity(const SgChangeOfBasis& cb)
{
   SgChangeOfBasis identity;
   SgChangeOfBasisIdentity(identity);
   return std::memcmp(cb.CBMx, identity.CBMx, sizeof(cb.CBMx)) == 0;
}

// The reference symbol without its origin shift "(i j k)", and that
// shift as a change of basis.
bool SplitReferenceSymbol(const char* reference, std::string& symbol, SgChangeOfBasis& shift)
{
   SgChangeOfBasisIdentity(shift);
   symbol = reference;
   const std::string::size_type open = symbol.find('(');
   if (open == std::string::npos) return true;
   const char* cursor = reference + open + 1;
   for (int k = 0; k < 3; k++)
   {
      char* end = nullptr;
      const long twelfths = std::strtol(cursor, &end, 10);
      if (end == cursor) return false;
      shift.CBMx[9 + k] = static_cast<int>(twelfths) * (SgCTBF / SgSTBF);
      cursor = end;
   }
   symbol.erase(open);
   while (!symbol.empty() && symbol.back() == ' ')
      symbol.pop_back();
   return SgChangeOfBasisInvert(shift);
}

const char* CopyText(const std::string& text, char* buffer, int bufferSize)
{
   if (bufferSize <= 0 || static_cast<int>(text.size()) >= bufferSize)
   {
      SgInternalError(0, kSourceName, __LINE__);
      return nullptr;
   }
   std::memcpy(buffer, text.c_str(), text.size() + 1);
   return buffer;
}
} // namespace

int SgLocateAxes(const SgOps& ops, SgAxes& axes)
{
   std::memset(&axes, 0, sizeof(axes));
   const SgPointGroupId pointGroup = SgPointGroup(ops);
   if (pointGroup == SgPG_Undetermined) return -1;
   LocateAxes(ops, FamilyOfClass(pointGroup), axes);
   return 0;
}

SgPointGroupId SgRefinePointGroup(const SgOps& ops)
{
   SgAxes axes;
   if (SgLocateAxes(ops, axes) < 0) return SgPG_Undetermined;
   return RefineOrientation(axes, SgPointGroup(ops));
}

int SgSpaceGroupType(const SgOps& ops, SgChangeOfBasis* toReference)
{
   const SgPointGroupId pointGroupClass = SgPointGroup(ops);
   if (pointGroupClass == SgPG_Undetermined) return -1;
   std::vector<int> numbers;
   if (NumbersOfClass(pointGroupClass, numbers) < 0) return -1;
   const Family family = FamilyOfClass(pointGroupClass);
   SgAxes axes;
   LocateAxes(ops, family, axes);
   std::vector<Basis> bases;
   if (CandidateBases(ops, family, axes, bases) < 0) return -1;
   for (const Basis& basis : bases)
   {
      SgChangeOfBasis found;
      const int number = TryCell(ops, basis.Z, numbers, found);
      if (number <= 0) continue;
      if (toReference) *toReference = found;
      return number;
   }
   return 0;
}

const char* SgBuildHallSymbol(int number, const SgChangeOfBasis& toReference, char* buffer,
                              int bufferSize)
{
   constexpr int ownBufferSize = 128;
   thread_local char ownBuffer[ownBufferSize];
   if (buffer == nullptr)
   {
      buffer = ownBuffer;
      bufferSize = ownBufferSize;
   }
   const char* reference = SgReferenceHallSymbol(number);
   if (reference == nullptr) return nullptr;
   std::string symbol;
   SgChangeOfBasis referenceShift;
   if (!SplitReferenceSymbol(reference, symbol, referenceShift))
   {
      SgInternalError(0, kSourceName, __LINE__);
      return nullptr;
   }
   // From the reference setting to the record's: the inverse of toReference.
   SgChangeOfBasis fromReference;
   std::memcpy(fromReference.CBMx, toReference.InvCBMx, sizeof(fromReference.CBMx));
   std::memcpy(fromReference.InvCBMx, toReference.CBMx, sizeof(fromReference.InvCBMx));
   SgChangeOfBasis total;
   if (!SgChangeOfBasisCompose(referenceShift, fromReference, total)) return nullptr;
   // A whole cell translation of the origin changes nothing.
   SgVectorModShort(total.CBMx + 9, 3, SgCTBF);
   if (!IsIdentity(total))
   {
      char xyz[128];
      if (!RTMx2XYZ(total.CBMx, total.CBMx + 9, SgCRBF, SgCTBF, false, false, false, xyz,
                    sizeof(xyz)))
         return nullptr;
      symbol += std::string(" (") + xyz + ")";
   }
   return CopyText(symbol, buffer, bufferSize);
}
} // namespace Quilmore
