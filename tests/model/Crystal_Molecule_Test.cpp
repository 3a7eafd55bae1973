#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quilmore;

// A molecule's fractional positions depend on the cell: after a change of a
// cell edge the crystal must hand out the molecule's new positions, not the
// ones computed in the old cell, even though the molecule itself never moved.
TEST(CrystalMolecule, CellChangeRefreshesTheMoleculesComponents)
{
   const REAL right = static_cast<REAL>(M_PI / 2);
   Crystal crystal(10, 10, 10, right, right, right, "P1");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0);
   crystal.AddScatteringPower(carbon);
   ZScatterer* molecule = new ZScatterer("dimer", &crystal, 0.5, 0.5, 0.5, 0, 0, 0);
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("C2", carbon, 0, 1.5, 0, 0, 0, 0, 1);
   crystal.AddScatterer(molecule);

   const auto separationAlongX = [&crystal]()
   {
      const ScatteringComponentList& list = crystal.GetScatteringComponentList();
      EXPECT_EQ(list.GetNbComponent(), 2);
      return std::fabs(list(1).mX - list(0).mX);
   };
   // The bond lies along x in an orthogonal cell: 1.5 Å is 0.15 of a 10 Å edge.
   EXPECT_NEAR(separationAlongX(), 0.15, 1e-5);
   crystal.GetPar(0L).SetValue(15); // a = 15 Å
   EXPECT_NEAR(separationAlongX(), 0.10, 1e-5);
}

// A new space group re-ties the cell (here b = a and right angles): the
// molecule's components follow, although neither the molecule nor a cell
// parameter was touched.
TEST(CrystalMolecule, SpaceGroupChangeRefreshesTheMoleculesComponents)
{
   const REAL degree = static_cast<REAL>(M_PI / 180);
   Crystal crystal(10, 12, 14, 80 * degree, 95 * degree, 100 * degree, "P1");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0);
   crystal.AddScatteringPower(carbon);
   // Phi = 90 degrees turns the bond from x onto y.
   ZScatterer* molecule =
       new ZScatterer("dimer", &crystal, 0.5, 0.5, 0.5, static_cast<REAL>(M_PI / 2), 0, 0);
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("C2", carbon, 0, 1.5, 0, 0, 0, 0, 1);
   crystal.AddScatterer(molecule);
   const auto bondInCellFractions = [&crystal]()
   {
      const ScatteringComponentList& list = crystal.GetScatteringComponentList();
      EXPECT_EQ(list.GetNbComponent(), 2);
      return std::vector<double>{list(1).mX - list(0).mX, list(1).mY - list(0).mY,
                                 list(1).mZ - list(0).mZ};
   };
   // gamma = 100 degrees: a bond along y has an x component in fractions.
   EXPECT_GT(std::fabs(bondInCellFractions()[0]), 0.01);
   crystal.GetSpaceGroup().ChangeSpaceGroup("P4");
   const std::vector<double> bond = bondInCellFractions();
   EXPECT_NEAR(bond[0], 0, 1e-5);
   EXPECT_NEAR(bond[1], 0.15, 1e-5); // 1.5 A of a = b = 10 A
   EXPECT_NEAR(bond[2], 0, 1e-5);
}
