#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quilmore;

namespace
{
// A C-C dimer (1.5 A along x, turned by phi about z) at the centre of the
// crystal's cell.
void AddDimer(Crystal& crystal, REAL phi)
{
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0);
   crystal.AddScatteringPower(carbon);
   ZScatterer* molecule = new ZScatterer("dimer", &crystal, 0.5, 0.5, 0.5, phi, 0, 0);
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("C2", carbon, 0, 1.5, 0, 0, 0, 0, 1);
   crystal.AddScatterer(molecule);
}

// The bond, C2 - C1, in fractions of the cell, as the crystal hands it out.
std::vector<double> BondInCellFractions(const Crystal& crystal)
{
   const ScatteringComponentList& list = crystal.GetScatteringComponentList();
   EXPECT_EQ(list.GetNbComponent(), 2);
   return {list(1).mX - list(0).mX, list(1).mY - list(0).mY, list(1).mZ - list(0).mZ};
}
} // namespace

// A molecule's fractional positions depend on the cell: after a change of a
// cell edge the crystal must hand out the molecule's new positions, not the
// ones computed in the old cell, even though the molecule itself never moved.
TEST(CrystalMolecule, CellChangeRefreshesTheMoleculesComponents)
{
   const REAL right = static_cast<REAL>(M_PI / 2);
   Crystal crystal(10, 10, 10, right, right, right, "P1");
   AddDimer(crystal, 0);
   // The bond lies along x in an orthogonal cell: 1.5 Å is 0.15 of a 10 Å edge.
   EXPECT_NEAR(BondInCellFractions(crystal)[0], 0.15, 1e-5);
   crystal.GetPar(0L).SetValue(15); // a = 15 Å
   EXPECT_NEAR(BondInCellFractions(crystal)[0], 0.10, 1e-5);
}

// A new space group re-ties the cell (here b = a and right angles): the
// molecule's components follow, although neither the molecule nor a cell
// parameter was touched.
TEST(CrystalMolecule, SpaceGroupChangeRefreshesTheMoleculesComponents)
{
   const REAL degree = static_cast<REAL>(M_PI / 180);
   Crystal crystal(10, 12, 14, 80 * degree, 95 * degree, 100 * degree, "P1");
   AddDimer(crystal, static_cast<REAL>(M_PI / 2)); // the bond along y
   // gamma = 100 degrees: a bond along y has an x component in fractions.
   EXPECT_GT(std::fabs(BondInCellFractions(crystal)[0]), 0.01);
   crystal.GetSpaceGroup().ChangeSpaceGroup("P4");
   const std::vector<double> bond = BondInCellFractions(crystal);
   EXPECT_NEAR(bond[0], 0, 1e-5);
   EXPECT_NEAR(bond[1], 0.15, 1e-5); // 1.5 A of a = b = 10 A
   EXPECT_NEAR(bond[2], 0, 1e-5);
}
