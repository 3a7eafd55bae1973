#ifndef QUILMORE_TESTS_SUPPORT_SGOPSSET_H
#define QUILMORE_TESTS_SUPPORT_SGOPSSET_H

// The full set of operations of a space group as (rotation, translation in
// twelfths reduced into 0..11), for comparing an SgOps record with the
// operations of an independent library (spglib).

#include <gtest/gtest.h>
#include <spglib.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "spacegroup/SgOps.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"

namespace QuilmoreTest
{
// 9 rotation entries row by row, then 3 translation components (twelfths).
typedef std::array<int, 12> FullOperation;
typedef std::set<FullOperation> FullOperationSet;

inline int ReducedTwelfths(int value)
{
   return ((value % 12) + 12) % 12;
}

// Every operation of the record: each Seitz operation, also times the
// inversion when centrosymmetric, combined with every lattice translation.
inline FullOperationSet ExpandSgOps(const Quilmore::SgOps& ops, int* nExpanded = nullptr)
{
   FullOperationSet operations;
   int count = 0;
   for (int k = 0; k < ops.nSeitz; k++)
      for (int inverted = 0; inverted < ops.centricCode; inverted++)
         for (int t = 0; t < ops.nLTr; t++)
         {
            FullOperation op;
            const Quilmore::SgSeitzOp& seitz = ops.Seitz[k];
            for (int i = 0; i < 9; i++)
               op[i] = inverted ? -seitz.R[i] : seitz.R[i];
            for (int i = 0; i < 3; i++)
            {
               const int translation = inverted ? ops.inversionT[i] - seitz.T[i] : seitz.T[i];
               op[9 + i] = ReducedTwelfths(translation + ops.LTr[t][i]);
            }
            operations.insert(op);
            count++;
         }
   if (nExpanded) *nExpanded = count;
   return operations;
}

// The operations spglib holds for a Hall number 1..530.
inline FullOperationSet SpglibOperations(int hallNumber, int* nOperations = nullptr)
{
   static int rotations[192][3][3];
   static double translations[192][3];
   const int n = spg_get_symmetry_from_database(rotations, translations, hallNumber);
   FullOperationSet operations;
   for (int k = 0; k < n; k++)
   {
      FullOperation op;
      for (int row = 0; row < 3; row++)
         for (int col = 0; col < 3; col++)
            op[row * 3 + col] = rotations[k][row][col];
      for (int i = 0; i < 3; i++)
         op[9 + i] = ReducedTwelfths(static_cast<int>(std::lround(translations[k][i] * 12.0)));
      operations.insert(op);
   }
   if (nOperations) *nOperations = n;
   return operations;
}

// The group of a Hall symbol parsed in strict mode, as the system parses;
// a failure fails the calling test.
inline Quilmore::SgOps ParsedHall(const std::string& hall)
{
   Quilmore::SgOps ops;
   Quilmore::SgOpsClear(ops);
   EXPECT_GE(Quilmore::SgOpsParseHall(hall.c_str(), ops, Quilmore::SgHall_Strict), 0)
       << "'" << hall << "': " << Quilmore::SgErrorText();
   return ops;
}

// A record that holds a matrix no crystallographic rotation has (a shear
// of determinant 2), appended with the closure off: what the library must
// report as an internal error wherever it classifies rotations.
inline Quilmore::SgOps NonCrystallographicRecord()
{
   Quilmore::SgOps ops;
   Quilmore::SgOpsClear(ops);
   ops.expandOff = 1;
   const Quilmore::SgSeitzOp shear = {{2, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
   EXPECT_EQ(Quilmore::SgOpsAddSeitz(ops, &shear), 1);
   return ops;
}

// spglib's Hall symbol of a Hall number, with the leading blank of the
// International Tables spelling when it does not start with the inversion.
inline std::string SpglibHallSymbol(int hallNumber)
{
   const SpglibSpacegroupType type = spg_get_spacegroup_type(hallNumber);
   const std::string hall = type.hall_symbol;
   return hall.empty() || hall[0] == '-' ? hall : " " + hall;
}
} // namespace QuilmoreTest

#endif
