/*
 * Compares a saved object tree with the tree read back from its file and reports each difference
 * as a googletest failure. The functions for crystals, single-crystal data, powder patterns and
 * optimizers start a comparison and pass their parts down to the smaller helpers, ending in
 * parameters, options and vectors. Both trees must be in memory together, so links between objects
 * cannot be compared by address; they are matched by position in the registry or list instead.
 * Counts are asserted before the loops that index both sides. Such a fatal failure leaves only the
 * helper it occurs in, and the caller carries on.
 */
#ifndef QUILMORE_TESTS_PERSISTENCE_OBJECTFILECOMPARISONS_H
#define QUILMORE_TESTS_PERSISTENCE_OBJECTFILECOMPARISONS_H

// Field-by-field comparison of objects saved and loaded back: what the file
// stores must be equal; what it does not store must have its default.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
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
   // Must be fatal, since the loop indexes the loaded object with the saved object's count.
   ASSERT_EQ(loaded.GetNbPar(), saved.GetNbPar()) << saved.GetName();
   for (long i = 0; i < saved.GetNbPar(); ++i)
   {
      const Quilmore::RefinablePar& s = saved.GetPar(i);
      const Quilmore::RefinablePar& l = loaded.GetPar(i);
      // Names both the object and the parameter in each message, as the same parameter name can
      // occur in many objects.
      const std::string where = saved.GetName() + ": " + s.GetName();
      EXPECT_EQ(l.GetName(), s.GetName()) << where;
      // Values are compared exactly, with no tolerance, so the file has to hold enough digits to
      // give back the same floating-point number.
      EXPECT_EQ(l.GetValue(), s.GetValue()) << where;
      EXPECT_EQ(l.GetMin(), s.GetMin()) << where;
      EXPECT_EQ(l.GetMax(), s.GetMax()) << where;
      EXPECT_EQ(l.IsFixed(), s.IsFixed()) << where;
      EXPECT_EQ(l.IsLimited(), s.IsLimited()) << where;
      EXPECT_EQ(l.IsPeriodic(), s.IsPeriodic()) << where;
      // Compared even for a parameter that is not periodic, so the period must survive the round
      // trip or be the same default on both sides.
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
   // An object without a power must be loaded without one, so null maps to null and the caller's
   // comparison stays valid.
   if (saved == nullptr) return nullptr;
   // The place is found in the saved registry and used in the loaded one: a power at index 2 there
   // must be the one at index 2 here. The saved power must belong to savedCrystal, and the loaded
   // registry must be as long, which ExpectSameCrystal asserts before it compares any scatterer.
   const long index = savedCrystal.GetScatteringPowerRegistry().Find(*saved);
   return &loadedCrystal.GetScatteringPowerRegistry().GetObj(index);
}

// Takes the atom type and not the base class, because the symbol, the displacement value and the
// rest are read through it; ExpectSameCrystal does the cast.
inline void ExpectSamePower(const Quilmore::ScatteringPowerAtom& saved,
                            const Quilmore::ScatteringPowerAtom& loaded)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetSymbol(), saved.GetSymbol());
   EXPECT_EQ(loaded.GetBiso(), saved.GetBiso());
   EXPECT_EQ(loaded.GetDynPopCorrIndex(), saved.GetDynPopCorrIndex());
   // The colour is read as three components, indices 0 to 2.
   for (int c = 0; c < 3; ++c)
      EXPECT_EQ(loaded.GetColourRGB()[c], saved.GetColourRGB()[c]) << saved.GetName();
   ExpectSameParameters(saved, loaded);
}

// Compares what a Z-matrix scatterer adds to the common scatterer fields; ExpectSameScatterer has
// already compared name, position, occupancy and crystal.
inline void ExpectSameMolecule(const Quilmore::ZScatterer& saved,
                               const Quilmore::ZScatterer& loaded,
                               const Quilmore::Crystal& savedCrystal,
                               const Quilmore::Crystal& loadedCrystal)
{
   EXPECT_EQ(loaded.GetPhi(), saved.GetPhi());
   EXPECT_EQ(loaded.GetChi(), saved.GetChi());
   EXPECT_EQ(loaded.GetPsi(), saved.GetPsi());
   EXPECT_EQ(loaded.GetPivotAtomIndex(), saved.GetPivotAtomIndex());
   // Guards the loop, which reads the same row of both registries.
   ASSERT_EQ(loaded.GetNbZAtom(), saved.GetNbZAtom());
   for (long i = 0; i < saved.GetNbZAtom(); ++i)
   {
      const Quilmore::ZAtom& s = saved.GetZAtomRegistry().GetObj(i);
      const Quilmore::ZAtom& l = loaded.GetZAtomRegistry().GetObj(i);
      EXPECT_EQ(l.GetName(), s.GetName());
      // This compares addresses: the row must point to the power held by the loaded crystal
      // itself. A pointer to an equal power of the saved crystal would fail.
      EXPECT_EQ(l.GetScatteringPower(),
                Counterpart(s.GetScatteringPower(), savedCrystal, loadedCrystal));
      // The three reference atoms are compared as they are, with no translation through
      // Counterpart, so a row must refer to the same places in both objects. For this the rows
      // have to be loaded in the order they were saved.
      EXPECT_EQ(l.GetZBondAtom(), s.GetZBondAtom()) << s.GetName();
      EXPECT_EQ(l.GetZAngleAtom(), s.GetZAngleAtom()) << s.GetName();
      EXPECT_EQ(l.GetZDihedralAngleAtom(), s.GetZDihedralAngleAtom()) << s.GetName();
      EXPECT_EQ(l.GetZBondLength(), s.GetZBondLength()) << s.GetName();
      EXPECT_EQ(l.GetZAngle(), s.GetZAngle()) << s.GetName();
      EXPECT_EQ(l.GetZDihedralAngle(), s.GetZDihedralAngle()) << s.GetName();
      EXPECT_EQ(l.GetOccupancy(), s.GetOccupancy()) << s.GetName();
      // Each row must point back to the scatterer that was loaded, not to the saved one or to a
      // temporary used while reading.
      EXPECT_EQ(&l.GetZScatterer(), &loaded);
   }
   // Not stored: the polyhedron's type and faces; the switch to the global
   // scattering power.
   EXPECT_EQ(dynamic_cast<const Quilmore::ZPolyhedron*>(&loaded), nullptr);
   // These defaults are expected whatever the saved object held, so a saved polyhedron with faces
   // has to come back as a plain scatterer with none.
   EXPECT_EQ(loaded.GetDisplayFaceList().elementCount(), 0);
   EXPECT_FALSE(loaded.IsUsingGlobalScatteringPower());
   ExpectSameParameters(saved, loaded);
}

// Compares the fields shared by all scatterers, then uses the saved object's dynamic type to
// choose the rest. A type that is neither of the two below gets the common checks only.
inline void ExpectSameScatterer(const Quilmore::Scatterer& saved, const Quilmore::Scatterer& loaded,
                                const Quilmore::Crystal& savedCrystal,
                                const Quilmore::Crystal& loadedCrystal)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetClassName(), saved.GetClassName());
   // The loaded scatterer must belong to the crystal it was loaded into.
   EXPECT_EQ(loaded.GetCrystal(), &loadedCrystal);
   EXPECT_EQ(loaded.GetX(), saved.GetX());
   EXPECT_EQ(loaded.GetY(), saved.GetY());
   EXPECT_EQ(loaded.GetZ(), saved.GetZ());
   EXPECT_EQ(loaded.GetOccupancy(), saved.GetOccupancy());
   if (const auto* savedAtom = dynamic_cast<const Quilmore::Atom*>(&saved))
   {
      const auto* loadedAtom = dynamic_cast<const Quilmore::Atom*>(&loaded);
      // Fatal, because the pointer is dereferenced just below; it is null when the loaded object
      // has another type.
      ASSERT_NE(loadedAtom, nullptr);
      EXPECT_EQ(loadedAtom->IsDummy(), savedAtom->IsDummy());
      EXPECT_EQ(loadedAtom->GetScatteringPower(),
                Counterpart(savedAtom->GetScatteringPower(), savedCrystal, loadedCrystal));
      // Done within each branch, as ExpectSameMolecule compares the parameters of the other type
      // itself.
      ExpectSameParameters(saved, loaded);
   }
   if (const auto* savedMolecule = dynamic_cast<const Quilmore::ZScatterer*>(&saved))
   {
      const auto* loadedMolecule = dynamic_cast<const Quilmore::ZScatterer*>(&loaded);
      // The same guard as for atoms: the pointer is dereferenced in the call that follows.
      ASSERT_NE(loadedMolecule, nullptr);
      ExpectSameMolecule(*savedMolecule, *loadedMolecule, savedCrystal, loadedCrystal);
   }
}

// Goes from the crystal's own fields to its powers, then its scatterers, then the anti-bump table.
// Powers come before scatterers because the scatterers' links are checked by position among the
// powers.
inline void ExpectSameCrystal(const Quilmore::Crystal& saved, const Quilmore::Crystal& loaded)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   EXPECT_EQ(loaded.GetSpaceGroup().GetName(), saved.GetSpaceGroup().GetName());
   // Options are read by position, so this and the next check depend on the order in which the
   // crystal registers them.
   EXPECT_EQ(loaded.GetOption(0).GetChoice(), saved.GetOption(0).GetChoice());
   // "Display Enantiomer" is not stored.
   EXPECT_EQ(loaded.GetOption(1).GetChoice(), 0);
   ExpectSameParameters(saved, loaded);
   const Quilmore::ObjRegistry<Quilmore::ScatteringPower>& savedPowers =
       saved.GetScatteringPowerRegistry();
   // Besides guarding the loop, this ends the comparison before Counterpart could use an index
   // that the loaded registry lacks.
   ASSERT_EQ(loaded.GetScatteringPowerRegistry().GetNb(), savedPowers.GetNb());
   // The casts are to references, so a power of another type throws std::bad_cast and the test
   // fails there instead of skipping it.
   for (long i = 0; i < savedPowers.GetNb(); ++i)
      ExpectSamePower(dynamic_cast<const Quilmore::ScatteringPowerAtom&>(savedPowers.GetObj(i)),
                      dynamic_cast<const Quilmore::ScatteringPowerAtom&>(
                          loaded.GetScatteringPowerRegistry().GetObj(i)));
   // Scatterers are paired by index, so their order in the file matters as well as their number.
   ASSERT_EQ(loaded.GetNbScatterer(), saved.GetNbScatterer());
   for (long i = 0; i < saved.GetNbScatterer(); ++i)
      ExpectSameScatterer(saved.GetScatterer(i), loaded.GetScatterer(i), saved, loaded);
   // The anti-bump table, squared distances and merge flags, for the kinds
   // that some power holds (the others have no name to be written under).
   const Quilmore::QuilMatrix<Quilmore::REAL>& savedSquared = saved.GetBumpMergeDistanceTable();
   const Quilmore::QuilMatrix<Quilmore::REAL>& loadedSquared = loaded.GetBumpMergeDistanceTable();
   // Guards the element access in the loops, whose bounds come from the saved table.
   ASSERT_EQ(loadedSquared.elementCount(), savedSquared.elementCount());
   for (long i = 0; i < savedSquared.rowCount(); ++i)
      for (long j = 0; j < savedSquared.columnCount(); ++j)
      {
         EXPECT_EQ(loadedSquared(i, j), savedSquared(i, j)) << i << "," << j;
         // The table holds squares, so 0.1 stands for a distance of about 0.32. The merge flag is
         // compared only for pairs above that; for a pair with an entry of 0 the flag may differ.
         if (savedSquared(i, j) > 0.1f)
            EXPECT_EQ(loaded.GetBumpMergeAllowTable()(i, j), saved.GetBumpMergeAllowTable()(i, j))
                << i << "," << j;
      }
}

// Every option's choice, in list order.
inline void ExpectSameOptions(const Quilmore::RefinableObj& saved,
                              const Quilmore::RefinableObj& loaded)
{
   // Options are paired by position, so both objects must have registered the same number in the
   // same order.
   ASSERT_EQ(loaded.GetNbOption(), saved.GetNbOption()) << saved.GetName();
   for (long i = 0; i < saved.GetNbOption(); ++i)
      EXPECT_EQ(loaded.GetOption(i).GetChoice(), saved.GetOption(i).GetChoice())
          << saved.GetName() << ": " << saved.GetOption(i).GetName();
}

// Works for vectors of any element type that can be compared and printed. The lengths are checked
// first, and a failure names the vector and the index, such as "h 12".
template <class T>
void ExpectSameValues(const Quilmore::QuilVector<T>& saved, const Quilmore::QuilVector<T>& loaded,
                      const std::string& what)
{
   ASSERT_EQ(loaded.elementCount(), saved.elementCount()) << what;
   for (long i = 0; i < saved.elementCount(); ++i)
      EXPECT_EQ(loaded(i), saved(i)) << what << " " << i;
}

// Used for both single-crystal data and powder patterns, each of which holds its own radiation.
inline void ExpectSameRadiation(const Quilmore::Radiation& saved, const Quilmore::Radiation& loaded)
{
   EXPECT_EQ(loaded.GetRadiationType(), saved.GetRadiationType());
   EXPECT_EQ(loaded.GetSpectrumType(), saved.GetSpectrumType());
   // Only the first wavelength is compared, so both vectors must have at least one element.
   EXPECT_EQ(loaded.GetWavelength()(0), saved.GetWavelength()(0));
   EXPECT_EQ(loaded.GetLinearPolarRate(), saved.GetLinearPolarRate());
   // The tube's name, its wavelength difference and its intensity ratio are compared only when the
   // saved spectrum is that of a tube; for other spectra they may differ.
   if (saved.GetSpectrumType() == Quilmore::WAVELENGTH_XRAY_TUBE)
   {
      EXPECT_EQ(loaded.GetXRayTubeName(), saved.GetXRayTubeName());
      EXPECT_EQ(loaded.GetXRayTubeDeltaLambda(), saved.GetXRayTubeDeltaLambda());
      EXPECT_EQ(loaded.GetXRayTubeAlpha2Alpha1Ratio(), saved.GetXRayTubeAlpha2Alpha1Ratio());
   }
   ExpectSameOptions(saved, loaded);
   ExpectSameParameters(saved, loaded);
}

// The crystal of loaded data stands where the saved data's crystal stood
// among the crystals (saved and loaded in the same order).
inline void ExpectCounterpartCrystal(const Quilmore::ScatteringData& saved,
                                     const Quilmore::ScatteringData& loaded,
                                     const std::vector<Quilmore::Crystal*>& savedCrystals,
                                     const std::vector<Quilmore::Crystal*>& loadedCrystals)
{
   // Asserted first because the crystal is fetched from both sides below. Data without a crystal
   // ends at the next line, before anything is fetched.
   ASSERT_EQ(loaded.HasCrystal(), saved.HasCrystal()) << saved.GetName();
   if (!saved.HasCrystal()) return;
   // Finds the saved crystal by address and expects the loaded data to use the one at the same
   // index. The caller must list every crystal the data can use, as one that is not in the list
   // leads to no comparison. A loaded list that is too short makes at() throw.
   for (std::size_t i = 0; i < savedCrystals.size(); ++i)
      if (savedCrystals[i] == &saved.GetCrystal())
         EXPECT_EQ(&loaded.GetCrystal(), loadedCrystals.at(i)) << saved.GetName();
}

// Both lists of crystals must be in the same order, as they are the only means of pairing the
// crystals.
inline void ExpectSameSingleCrystalData(const Quilmore::DiffractionDataSingleCrystal& saved,
                                        const Quilmore::DiffractionDataSingleCrystal& loaded,
                                        const std::vector<Quilmore::Crystal*>& savedCrystals,
                                        const std::vector<Quilmore::Crystal*>& loadedCrystals)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   ExpectCounterpartCrystal(saved, loaded, savedCrystals, loadedCrystals);
   ExpectSameRadiation(saved.GetRadiation(), loaded.GetRadiation());
   EXPECT_EQ(loaded.GetMaxSinThetaOvLambda(), saved.GetMaxSinThetaOvLambda());
   // The reflections are compared element by element, so their order must be kept as well as their
   // values. Each of the six vectors checks its own length, and a wrong length in one does not
   // stop the others.
   ExpectSameValues(saved.GetH(), loaded.GetH(), "h");
   ExpectSameValues(saved.GetK(), loaded.GetK(), "k");
   ExpectSameValues(saved.GetL(), loaded.GetL(), "l");
   ExpectSameValues(saved.GetIobs(), loaded.GetIobs(), "Iobs");
   ExpectSameValues(saved.GetSigma(), loaded.GetSigma(), "sigma");
   ExpectSameValues(saved.GetWeight(), loaded.GetWeight(), "weight");
   ExpectSameOptions(saved, loaded);
   ExpectSameParameters(saved, loaded);
   // Not stored: the scale factor; a list read back has observed data.
   EXPECT_EQ(loaded.GetScaleFactor(), 1.0f);
   EXPECT_TRUE(loaded.HasObservedData());
}

// The interpolation points are held in two parallel vectors, positions and intensities. Each is
// compared in order, so point i keeps its pair. The name and the parent pattern are checked by
// ExpectSamePowderPattern.
inline void ExpectSameBackground(const Quilmore::PowderPatternBackground& saved,
                                 const Quilmore::PowderPatternBackground& loaded)
{
   EXPECT_EQ(loaded.GetInterpolationType(), saved.GetInterpolationType());
   ExpectSameValues(saved.GetInterpPoint2Theta(), loaded.GetInterpPoint2Theta(), "2theta");
   ExpectSameValues(saved.GetInterpPointIntensity(), loaded.GetInterpPointIntensity(), "intensity");
   ExpectSameParameters(saved, loaded);
}

inline void ExpectSameTexture(const Quilmore::TextureMarchDollase& saved,
                              const Quilmore::TextureMarchDollase& loaded)
{
   // Guards the loop, which passes the same phase index to both objects.
   ASSERT_EQ(loaded.GetNbPhase(), saved.GetNbPhase());
   for (unsigned long i = 0; i < saved.GetNbPhase(); ++i)
   {
      // Each phase is a fraction, a March coefficient and a direction h, k, l; all are compared
      // exactly.
      EXPECT_EQ(loaded.GetPhaseFraction(i), saved.GetPhaseFraction(i));
      EXPECT_EQ(loaded.GetPhaseMarchCoeff(i), saved.GetPhaseMarchCoeff(i));
      EXPECT_EQ(loaded.GetPhaseH(i), saved.GetPhaseH(i));
      EXPECT_EQ(loaded.GetPhaseK(i), saved.GetPhaseK(i));
      EXPECT_EQ(loaded.GetPhaseL(i), saved.GetPhaseL(i));
   }
   ExpectSameParameters(saved, loaded);
}

// Compares what a crystalline phase adds to a pattern component: its crystal, options, parameters
// and texture. Its name, class and scale factor are checked by the caller.
inline void ExpectSamePhase(const Quilmore::PowderPatternDiffraction& saved,
                            const Quilmore::PowderPatternDiffraction& loaded,
                            const std::vector<Quilmore::Crystal*>& savedCrystals,
                            const std::vector<Quilmore::Crystal*>& loadedCrystals)
{
   ExpectCounterpartCrystal(saved, loaded, savedCrystals, loadedCrystals);
   EXPECT_EQ(loaded.GetIgnoreImagScattFact(), saved.GetIgnoreImagScattFact());
   ExpectSameOptions(saved, loaded);
   ExpectSameParameters(saved, loaded);
   ExpectSameTexture(saved.GetTexture(), loaded.GetTexture());
}

// Compares the pattern's own data first and then its components in order. The crystal lists are
// only passed on, for the phases that refer to a crystal.
inline void ExpectSamePowderPattern(const Quilmore::PowderPattern& saved,
                                    const Quilmore::PowderPattern& loaded,
                                    const std::vector<Quilmore::Crystal*>& savedCrystals,
                                    const std::vector<Quilmore::Crystal*>& loadedCrystals)
{
   EXPECT_EQ(loaded.GetName(), saved.GetName());
   ExpectSameRadiation(saved.GetRadiation(), loaded.GetRadiation());
   EXPECT_EQ(loaded.GetMaxSinThetaOvLambda(), saved.GetMaxSinThetaOvLambda());
   // Start, step and number of points together fix the 2theta grid, so the observed values below
   // stand at the same angles only if all three agree.
   EXPECT_EQ(loaded.Get2ThetaMin(), saved.Get2ThetaMin());
   EXPECT_EQ(loaded.Get2ThetaStep(), saved.Get2ThetaStep());
   EXPECT_EQ(loaded.GetNbPoint(), saved.GetNbPoint());
   ExpectSameValues(saved.GetPowderPatternObs(), loaded.GetPowderPatternObs(), "Iobs");
   ExpectSameValues(saved.GetPowderPatternObsSigma(), loaded.GetPowderPatternObsSigma(), "sigma");
   ExpectSameValues(saved.GetPowderPatternWeight(), loaded.GetPowderPatternWeight(), "weight");
   // Excluded regions are two parallel vectors, so region i runs from element i of the first to
   // element i of the second.
   ExpectSameValues(saved.GetExcludedRegionMin2Theta(), loaded.GetExcludedRegionMin2Theta(),
                    "excluded from");
   ExpectSameValues(saved.GetExcludedRegionMax2Theta(), loaded.GetExcludedRegionMax2Theta(),
                    "excluded to");
   ExpectSameParameters(saved, loaded);
   // Components are paired by index, so a different count has to stop the comparison here.
   ASSERT_EQ(loaded.GetNbPowderPatternComponent(), saved.GetNbPowderPatternComponent());
   for (long i = 0; i < saved.GetNbPowderPatternComponent(); ++i)
   {
      const Quilmore::PowderPatternComponent& s = saved.GetPowderPatternComponent(i);
      const Quilmore::PowderPatternComponent& l = loaded.GetPowderPatternComponent(i);
      EXPECT_EQ(l.GetName(), s.GetName());
      // Fatal, and so ends the comparison of the whole pattern: the casts below assume that both
      // components have the same class.
      ASSERT_EQ(l.GetClassName(), s.GetClassName());
      // Scale factors are asked of the pattern by the component's index, not of the component, so
      // they would go astray if the components were reordered.
      EXPECT_EQ(loaded.GetScaleFactor(i), saved.GetScaleFactor(i)) << s.GetName();
      // The link back to the owner must lead to the loaded pattern.
      EXPECT_EQ(l.GetParentPowderPattern(), &loaded);
      // The pointer cast on the saved component selects the comparison, while the reference cast
      // on the loaded one throws std::bad_cast if its type differs.
      if (const auto* background = dynamic_cast<const Quilmore::PowderPatternBackground*>(&s))
         ExpectSameBackground(*background,
                              dynamic_cast<const Quilmore::PowderPatternBackground&>(l));
      if (const auto* phase = dynamic_cast<const Quilmore::PowderPatternDiffraction*>(&s))
         ExpectSamePhase(*phase, dynamic_cast<const Quilmore::PowderPatternDiffraction&>(l),
                         savedCrystals, loadedCrystals);
   }
}

// Compares the settings of the run, then the lists of refined objects and cost functions. The
// optimizer's links are checked by name and not by address, so no crystal lists are needed.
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
   // Guards the loop below, where objects are paired by their place in the list.
   ASSERT_EQ(loaded.GetRefinedObjList().GetNb(), saved.GetRefinedObjList().GetNb());
   for (long i = 0; i < saved.GetRefinedObjList().GetNb(); ++i)
   {
      // Name and class are compared together, since objects of different classes may share a name.
      // The contents of the objects are not compared here.
      EXPECT_EQ(loaded.GetRefinedObjList().GetObj(i).GetName(),
                saved.GetRefinedObjList().GetObj(i).GetName());
      EXPECT_EQ(loaded.GetRefinedObjList().GetObj(i).GetClassName(),
                saved.GetRefinedObjList().GetObj(i).GetClassName());
   }
   // The order of the cost functions matters too, as each is compared with the one at the same
   // index.
   ASSERT_EQ(loaded.GetNbCostFunction(), saved.GetNbCostFunction());
   for (unsigned int i = 0; i < saved.GetNbCostFunction(); ++i)
   {
      // A cost function is identified by its object together with the function number within it,
      // and its weight goes with that pair; all three have to match.
      EXPECT_EQ(loaded.GetCostFunctionObj(i).GetName(), saved.GetCostFunctionObj(i).GetName());
      EXPECT_EQ(loaded.GetCostFunctionId(i), saved.GetCostFunctionId(i));
      EXPECT_EQ(loaded.GetCostFunctionWeight(i), saved.GetCostFunctionWeight(i));
   }
}
} // namespace QuilmoreTest

#endif
