#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

#include <gtest/gtest.h>

#include <cmath>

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
