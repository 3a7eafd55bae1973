#ifndef QUILMORE_TESTS_PERSISTENCE_OBJECTFILECOMPARISONS_H
#define QUILMORE_TESTS_PERSISTENCE_OBJECTFILECOMPARISONS_H

// Field-by-field comparison of objects saved and loaded back: what the file
// stores must be equal; what it does not store must have its default.

#include <gtest/gtest.h>

#include <string>

#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZPolyhedron.h"
#include "model/ZScatterer.h"
#include "refinable/MonteCarloObj.h"

namespace QuilmoreTest
{
// Every parameter in list order: name, value, limits, flags, period.
inline void ExpectSameParameters(const Quilmore::RefinableObj& saved,
                                 const Quilmore::RefinableObj& loaded)
{
   ASSERT_EQ(loaded.GetNbPar(), saved.GetNbPar()) << saved.GetName();
   for (long i = 0; i < saved.GetNbPar(); ++i)
   {
      const Quilmore::RefinablePar& s = saved.GetPar(i);
      const Quilmore::RefinablePar& l = loaded.GetPar(i);
      const std::string where = saved.GetName() + ": " + s.GetName();
      EXPECT_EQ(l.GetName(), s.GetName()) << where;
      EXPECT_EQ(l.GetValue(), s.GetValue()) << where;
      EXPECT_EQ(l.GetMin(), s.GetMin()) << where;
      EXPECT_EQ(l.GetMax(), s.GetMax()) << where;
      EXPECT_EQ(l.IsFixed(), s.IsFixed()) << where;
      EXPECT_EQ(l.IsLimited(), s.IsLimited()) << where;
      EXPECT_EQ(l.IsPeriodic(), s.IsPeriodic()) << where;
      EXPECT_EQ(l.GetPeriod(), s.GetPeriod()) << where;
      EXPECT_EQ(l.IsUsed(), s.IsUsed()) << where;
      EXPECT_EQ(l.GetHumanScale(), s.GetHumanScale()) << where;
   }
}

// The power of the loaded crystal that stands where the saved one stood in
// the saved crystal (the same place in its registry).
inline const Quilmore::ScatteringPower* Counterpart(const Quilmore::ScatteringPower* saved,
                                                    const Quilmore::Crystal& savedCrystal,
                                                    const Quilmore::Crystal& loadedCrystal)
{
   if (saved == nullptr) return nullptr;
   const long index = savedCrystal.GetScatteringPowerRegistry().Find(*saved);
   return &loadedCrystal.GetScatteringPowerRegistry().GetObj(index);
}

inline void ExpectSamePower(const Quilmore::ScatteringPowerAtom& saved,
                            const Quilmore::ScatteringPowerAtom& loaded)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetSymbol(), saved.GetSymbol());
   EXPECT_EQ(loaded.GetBiso(), saved.GetBiso());
   EXPECT_EQ(loaded.GetDynPopCorrIndex(), saved.GetDynPopCorrIndex());
   for (int c = 0; c < 3; ++c)
      EXPECT_EQ(loaded.GetColourRGB()[c], saved.GetColourRGB()[c]) << saved.GetName();
   ExpectSameParameters(saved, loaded);
}

inline void ExpectSameMolecule(const Quilmore::ZScatterer& saved,
                               const Quilmore::ZScatterer& loaded,
                               const Quilmore::Crystal& savedCrystal,
                               const Quilmore::Crystal& loadedCrystal)
{
   EXPECT_EQ(loaded.GetPhi(), saved.GetPhi());
   EXPECT_EQ(loaded.GetChi(), saved.GetChi());
   EXPECT_EQ(loaded.GetPsi(), saved.GetPsi());
   EXPECT_EQ(loaded.GetPivotAtomIndex(), saved.GetPivotAtomIndex());
   ASSERT_EQ(loaded.GetNbZAtom(), saved.GetNbZAtom());
   for (long i = 0; i < saved.GetNbZAtom(); ++i)
   {
      const Quilmore::ZAtom& s = saved.GetZAtomRegistry().GetObj(i);
      const Quilmore::ZAtom& l = loaded.GetZAtomRegistry().GetObj(i);
      EXPECT_EQ(l.GetName(), s.GetName());
      EXPECT_EQ(l.GetScatteringPower(),
                Counterpart(s.GetScatteringPower(), savedCrystal, loadedCrystal));
      EXPECT_EQ(l.GetZBondAtom(), s.GetZBondAtom()) << s.GetName();
      EXPECT_EQ(l.GetZAngleAtom(), s.GetZAngleAtom()) << s.GetName();
      EXPECT_EQ(l.GetZDihedralAngleAtom(), s.GetZDihedralAngleAtom()) << s.GetName();
      EXPECT_EQ(l.GetZBondLength(), s.GetZBondLength()) << s.GetName();
      EXPECT_EQ(l.GetZAngle(), s.GetZAngle()) << s.GetName();
      EXPECT_EQ(l.GetZDihedralAngle(), s.GetZDihedralAngle()) << s.GetName();
      EXPECT_EQ(l.GetOccupancy(), s.GetOccupancy()) << s.GetName();
      EXPECT_EQ(&l.GetZScatterer(), &loaded);
   }
   // Not stored: the polyhedron's type and faces; the switch to the global
   // scattering power.
   EXPECT_EQ(dynamic_cast<const Quilmore::ZPolyhedron*>(&loaded), nullptr);
   EXPECT_EQ(loaded.GetDisplayFaceList().elementCount(), 0);
   EXPECT_FALSE(loaded.IsUsingGlobalScatteringPower());
   ExpectSameParameters(saved, loaded);
}

inline void ExpectSameScatterer(const Quilmore::Scatterer& saved, const Quilmore::Scatterer& loaded,
                                const Quilmore::Crystal& savedCrystal,
                                const Quilmore::Crystal& loadedCrystal)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetClassName(), saved.GetClassName());
   EXPECT_EQ(loaded.GetCrystal(), &loadedCrystal);
   EXPECT_EQ(loaded.GetX(), saved.GetX());
   EXPECT_EQ(loaded.GetY(), saved.GetY());
   EXPECT_EQ(loaded.GetZ(), saved.GetZ());
   EXPECT_EQ(loaded.GetOccupancy(), saved.GetOccupancy());
   if (const auto* savedAtom = dynamic_cast<const Quilmore::Atom*>(&saved))
   {
      const auto* loadedAtom = dynamic_cast<const Quilmore::Atom*>(&loaded);
      ASSERT_NE(loadedAtom, nullptr);
      EXPECT_EQ(loadedAtom->IsDummy(), savedAtom->IsDummy());
      EXPECT_EQ(loadedAtom->GetScatteringPower(),
                Counterpart(savedAtom->GetScatteringPower(), savedCrystal, loadedCrystal));
      ExpectSameParameters(saved, loaded);
   }
   if (const auto* savedMolecule = dynamic_cast<const Quilmore::ZScatterer*>(&saved))
   {
      const auto* loadedMolecule = dynamic_cast<const Quilmore::ZScatterer*>(&loaded);
      ASSERT_NE(loadedMolecule, nullptr);
      ExpectSameMolecule(*savedMolecule, *loadedMolecule, savedCrystal, loadedCrystal);
   }
}

inline void ExpectSameCrystal(const Quilmore::Crystal& saved, const Quilmore::Crystal& loaded)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetSpaceGroup().GetName(), saved.GetSpaceGroup().GetName());
   EXPECT_EQ(loaded.GetOption(0).GetChoice(), saved.GetOption(0).GetChoice());
   // "Display Enantiomer" is not stored.
   EXPECT_EQ(loaded.GetOption(1).GetChoice(), 0);
   ExpectSameParameters(saved, loaded);
   const Quilmore::ObjRegistry<Quilmore::ScatteringPower>& savedPowers =
       saved.GetScatteringPowerRegistry();
   ASSERT_EQ(loaded.GetScatteringPowerRegistry().GetNb(), savedPowers.GetNb());
   for (long i = 0; i < savedPowers.GetNb(); ++i)
      ExpectSamePower(dynamic_cast<const Quilmore::ScatteringPowerAtom&>(savedPowers.GetObj(i)),
                      dynamic_cast<const Quilmore::ScatteringPowerAtom&>(
                          loaded.GetScatteringPowerRegistry().GetObj(i)));
   ASSERT_EQ(loaded.GetNbScatterer(), saved.GetNbScatterer());
   for (long i = 0; i < saved.GetNbScatterer(); ++i)
      ExpectSameScatterer(saved.GetScatterer(i), loaded.GetScatterer(i), saved, loaded);
   // The anti-bump table, squared distances and merge flags, for the kinds
   // that some power holds (the others have no name to be written under).
   const Quilmore::QuilMatrix<Quilmore::REAL>& savedSquared = saved.GetBumpMergeDistanceTable();
   const Quilmore::QuilMatrix<Quilmore::REAL>& loadedSquared = loaded.GetBumpMergeDistanceTable();
   ASSERT_EQ(loadedSquared.elementCount(), savedSquared.elementCount());
   for (long i = 0; i < savedSquared.rowCount(); ++i)
      for (long j = 0; j < savedSquared.columnCount(); ++j)
      {
         EXPECT_EQ(loadedSquared(i, j), savedSquared(i, j)) << i << "," << j;
         if (savedSquared(i, j) > 0.1f)
            EXPECT_EQ(loaded.GetBumpMergeAllowTable()(i, j), saved.GetBumpMergeAllowTable()(i, j))
                << i << "," << j;
      }
}

inline void ExpectSameOptimizer(const Quilmore::MonteCarloObj& saved,
                                const Quilmore::MonteCarloObj& loaded)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetAlgorithmOption().GetChoice(), saved.GetAlgorithmOption().GetChoice());
   EXPECT_EQ(loaded.GetTemperatureScheduleOption().GetChoice(),
             saved.GetTemperatureScheduleOption().GetChoice());
   EXPECT_EQ(loaded.GetMutationAmplitudeScheduleOption().GetChoice(),
             saved.GetMutationAmplitudeScheduleOption().GetChoice());
   EXPECT_EQ(loaded.GetTemperatureMax(), saved.GetTemperatureMax());
   EXPECT_EQ(loaded.GetTemperatureMin(), saved.GetTemperatureMin());
   EXPECT_EQ(loaded.GetMutationAmplitudeMax(), saved.GetMutationAmplitudeMax());
   EXPECT_EQ(loaded.GetMutationAmplitudeMin(), saved.GetMutationAmplitudeMin());
   ASSERT_EQ(loaded.GetRefinedObjList().GetNb(), saved.GetRefinedObjList().GetNb());
   for (long i = 0; i < saved.GetRefinedObjList().GetNb(); ++i)
   {
      EXPECT_EQ(loaded.GetRefinedObjList().GetObj(i).GetName(),
                saved.GetRefinedObjList().GetObj(i).GetName());
      EXPECT_EQ(loaded.GetRefinedObjList().GetObj(i).GetClassName(),
                saved.GetRefinedObjList().GetObj(i).GetClassName());
   }
   ASSERT_EQ(loaded.GetNbCostFunction(), saved.GetNbCostFunction());
   for (unsigned int i = 0; i < saved.GetNbCostFunction(); ++i)
   {
      EXPECT_EQ(loaded.GetCostFunctionObj(i).GetName(), saved.GetCostFunctionObj(i).GetName());
      EXPECT_EQ(loaded.GetCostFunctionId(i), saved.GetCostFunctionId(i));
      EXPECT_EQ(loaded.GetCostFunctionWeight(i), saved.GetCostFunctionWeight(i));
   }
}
} // namespace QuilmoreTest

#endif
