// The global scattering power of a molecule: its identity and constant
// factors, the orientation average of its structure factor against one
// computed here from the molecule's own coordinates, and its private
// objects.
#include "model/GlobalScatteringPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
constexpr double kPi = 3.141592653589793;

// A crystal with a molecule of one carbon and, unless alone, one oxygen
// 1.2 A away, and a data set of a few reflections.
struct MoleculeScene
{
   // The angles are in radians here. The powers join the crystal before the molecule's rows refer
   // to them, and the data set is built last, on a crystal that already holds the molecule.
   explicit MoleculeScene(bool withOxygen = true)
       : crystal(new Crystal(7.1f, 8.3f, 9.2f, 1.5f, 1.72f, 1.61f, "P 1 21/c 1"))
   {
      carbon = new ScatteringPowerAtom("C", "C", 0.7f);
      oxygen = new ScatteringPowerAtom("O", "O", 1.3f);
      crystal->AddScatteringPower(carbon);
      crystal->AddScatteringPower(oxygen);
      molecule = new ZScatterer("Mol", crystal.get(), 0.21f, 0.33f, 0.41f, 0.3f, -0.2f, 0.5f);
      molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
      if (withOxygen) molecule->AddAtom("O1", oxygen, 0, 1.2f, 0, 0, 0, 0, 1);
      crystal->AddScatterer(molecule);
      data.reset(new DiffractionDataSingleCrystal(*crystal));
      data->SetWavelength(1.54056f);
      data->GenHKLFullSpace(0.6f, false);
   }
   // The data set was built on a reference to the crystal and must go first. Reverse declaration
   // order would do the same; the explicit reset keeps it true if the members are reordered.
   ~MoleculeScene() { data.reset(); }
   // Call only after SetUseGlobalScatteringPower(true). The molecule's first component then
   // carries the global power; with an atomic power there, the cast to a reference throws
   // std::bad_cast.
   const GlobalScatteringPower& Power() const
   {
      const ScatteringPower* power = molecule->GetScatteringComponentList()(0).mpScattPow;
      return dynamic_cast<const GlobalScatteringPower&>(*power);
   }
   std::unique_ptr<Crystal> crystal;
   ScatteringPowerAtom* carbon;
   ScatteringPowerAtom* oxygen;
   ZScatterer* molecule;
   std::unique_ptr<DiffractionDataSingleCrystal> data;
};

// The complex factor of one atom for reflection i: the temperature factor times f0 plus the
// resonant terms. Those are read at (0, 0) because they depend on the wavelength, not on the
// reflection.
std::complex<double> AtomFactor(const ScatteringPowerAtom& power, const ScatteringData& data,
                                long i)
{
   const double f0 = power.GetScatteringFactor(data)(i);
   const double t = power.GetTemperatureFactor(data)(i);
   return t * std::complex<double>(f0 + power.GetResonantScattFactReal(data)(0, 0),
                                   power.GetResonantScattFactImag(data)(0, 0));
}
} // namespace

TEST(GlobalScatteringPower, NameKindAndConstantFactors)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene;
   scene.molecule->SetUseGlobalScatteringPower(true);
   const GlobalScatteringPower& power = scene.Power();
   EXPECT_EQ(power.GetName(), "Mol_Global");
   EXPECT_EQ(power.GetSymbol(), "Mol_Global");
   EXPECT_EQ(power.GetClassName(), "ScatteringPower");
   EXPECT_EQ(power.GetPrivateMolecule().GetName(), "Mol_GlobalCopy");
   // The private molecule has to scatter by its atoms, since the average is computed from them; on
   // a global power it would need an average of its own.
   EXPECT_FALSE(power.GetPrivateMolecule().IsUsingGlobalScatteringPower());
   // The sum of the atomic numbers of carbon and oxygen, 14.
   EXPECT_EQ(power.GetDynPopCorrIndex(), 6 + 8);
   EXPECT_EQ(power.GetRadius(), 3.0f);
   EXPECT_EQ(power.GetNbPar(), 0);
   // Temperature and resonant effects of the atoms are already inside the averaged scattering
   // factor, so here they must be 1 and 0 or they would count twice.
   const QuilVector<REAL> t = power.GetTemperatureFactor(*scene.data);
   ASSERT_EQ(t.elementCount(), scene.data->GetNbRefl());
   for (long i = 0; i < t.elementCount(); ++i)
      EXPECT_EQ(t(i), 1.f);
   EXPECT_EQ(power.GetResonantScattFactReal(*scene.data)(0, 0), 0.f);
   EXPECT_EQ(power.GetResonantScattFactImag(*scene.data)(0, 0), 0.f);
   // In the forward direction all atoms scatter in phase, so the factors simply add.
   EXPECT_FLOAT_EQ(power.GetForwardScatteringFactor(RADIATION_XRAY),
                   scene.carbon->GetForwardScatteringFactor(RADIATION_XRAY) +
                       scene.oxygen->GetForwardScatteringFactor(RADIATION_XRAY));
}

TEST(GlobalScatteringPower, OneAtomAveragesToItsOwnModulus)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene(false);
   scene.molecule->SetUseGlobalScatteringPower(true);
   const QuilVector<REAL> f = scene.Power().GetScatteringFactor(*scene.data);
   ASSERT_EQ(f.elementCount(), scene.data->GetNbRefl());
   // With a single atom there is no phase difference, so turning the molecule changes nothing and
   // the average is the atom's own modulus. The tolerance is scaled by the first reflection, not
   // by each value.
   for (long i = 0; i < f.elementCount(); ++i)
      EXPECT_NEAR(f(i), std::abs(AtomFactor(*scene.carbon, *scene.data, i)), 1e-4 * f(0)) << i;
   // Again: the same vector, the private molecule still there, in the
   // private crystal that has the data's cell.
   const QuilVector<REAL> again = scene.Power().GetScatteringFactor(*scene.data);
   for (long i = 0; i < f.elementCount(); ++i)
      EXPECT_EQ(again(i), f(i));
   const Crystal* privateCrystal = scene.Power().GetPrivateMolecule().GetCrystal();
   ASSERT_NE(privateCrystal, nullptr);
   ASSERT_NE(privateCrystal, scene.crystal.get());
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(privateCrystal->LatticePar(i), scene.crystal->LatticePar(i));
   // In P1 no symmetry copies add to the one molecule being averaged.
   EXPECT_EQ(privateCrystal->GetSpaceGroup().GetName(), "P1");
}

TEST(GlobalScatteringPower, DiatomicEqualsTheOrientationAverageOfItsCoordinates)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene;
   // The molecule's own coordinates at each orientation of the grid, before
   // it is switched to its global power.
   const ScatteringData& data = *scene.data;
   const long n = data.GetNbRefl();
   std::vector<std::complex<double>> carbon, oxygen;
   // Atomic factors do not depend on the orientation, so they are computed once, outside the grid.
   for (long r = 0; r < n; ++r)
   {
      carbon.push_back(AtomFactor(*scene.carbon, data, r));
      oxygen.push_back(AtomFactor(*scene.oxygen, data, r));
   }
   std::vector<double> average(static_cast<size_t>(n), 0.0);
   double weightSum = 0;
   // Nine steps of pi/8 from -pi/2 to pi/2 on each axis, 729 orientations in all.
   for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j)
         for (int k = -4; k <= 4; ++k)
         {
            const double step = kPi / 8;
            scene.molecule->SetChi(static_cast<REAL>(i * step));
            scene.molecule->SetPhi(static_cast<REAL>(j * step));
            scene.molecule->SetPsi(static_cast<REAL>(k * step));
            scene.molecule->UpdateCoordinates();
            // The bond C -> O (Angstrom), in cell fractions.
            REAL bond[3] = {scene.molecule->GetXCoord()(1) - scene.molecule->GetXCoord()(0),
                            scene.molecule->GetYCoord()(1) - scene.molecule->GetYCoord()(0),
                            scene.molecule->GetZCoord()(1) - scene.molecule->GetZCoord()(0)};
            // Converts in place. The conversion is linear, so it applies to a difference of
            // positions as well as to a position.
            scene.crystal->OrthToFrac(bond[0], bond[1], bond[2]);
            // Weights by the cosine of phi, the angle driven by j. The angle is rounded to REAL
            // first, so that it is the same value the molecule was given.
            const double weight = std::cos(double(static_cast<REAL>(j * step)));
            for (long r = 0; r < n; ++r)
            {
               const double phase =
                   2 * kPi *
                   (data.GetH()(r) * double(bond[0]) + data.GetK()(r) * double(bond[1]) +
                    data.GetL()(r) * double(bond[2]));
               // The modulus is taken before summing, so only the phase between the two atoms
               // matters and carbon can stand at the origin.
               average[r] += weight * std::abs(carbon[r] + oxygen[r] * std::polar(1.0, phase));
            }
            weightSum += weight;
         }
   // The cosines over j add up to 1 + 2 (0.92388 + 0.70711 + 0.38268) = 5.02734, and the 81 pairs
   // of i and k make 407.214.
   EXPECT_NEAR(weightSum, 407.214, 1e-3);
   scene.molecule->SetUseGlobalScatteringPower(true);
   const QuilVector<REAL> f = scene.Power().GetScatteringFactor(data);
   double largest = 0;
   for (long r = 0; r < n; ++r)
      largest = std::max(largest, average[r] / weightSum);
   // The tolerance follows the largest average, so weak reflections are not held to a relative
   // precision of their own.
   for (long r = 0; r < n; ++r)
      EXPECT_NEAR(f(r), average[r] / weightSum, 1e-4 * largest) << r;
}

TEST(GlobalScatteringPower, DebugLevelComesBackAlsoAfterAThrow)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene;
   scene.molecule->SetUseGlobalScatteringPower(true);
   // Both levels are global to the program. The checks below are EXPECT, which does not leave the
   // function on failure, so the restoring lines at the end are still reached.
   const int savedLevel = gDebugLevel;
   const int savedGlobalLevel = gDebugLevelGlobal;
   // The user's level, and another one in force: the evaluation silences
   // with 10 and comes back to the user's.
   gDebugLevelGlobal = 7;
   gDebugLevel = 11;
   scene.Power().GetScatteringFactor(*scene.data);
   // The level in force was 11, so 7 shows that the user's level is taken, not the one found on
   // entry.
   EXPECT_EQ(gDebugLevel, 7);
   // A wavelength of 0 fails inside the orientation loop.
   gDebugLevel = 11;
   scene.data->SetWavelength(0);
   EXPECT_THROW(scene.Power().GetScatteringFactor(*scene.data), int);
   EXPECT_EQ(gDebugLevel, 7);
   gDebugLevelGlobal = savedGlobalLevel;
   gDebugLevel = savedLevel;
}

TEST(GlobalScatteringPower, PrivateObjectsJoinNoRegistry)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene;
   // Counted after the scene is built, so its own objects are included and only what the switch
   // and the evaluation add can change the numbers.
   const long nbCrystal = gCrystalRegistry.GetNb();
   const long nbTop = gTopRefinableObjRegistry.GetNb();
   const long nbScatterer = GetScattererRegistry().GetNb();
   const long nbData = gDiffractionDataSingleCrystalRegistry.GetNb();
   const long nbObject = gRefinableObjRegistry.GetNb();
   scene.molecule->SetUseGlobalScatteringPower(true);
   // Evaluated before counting again, so that objects made only on evaluation would be noticed
   // too.
   scene.Power().GetScatteringFactor(*scene.data);
   EXPECT_EQ(gCrystalRegistry.GetNb(), nbCrystal);
   EXPECT_EQ(gTopRefinableObjRegistry.GetNb(), nbTop);
   EXPECT_EQ(GetScattererRegistry().GetNb(), nbScatterer);
   EXPECT_EQ(gDiffractionDataSingleCrystalRegistry.GetNb(), nbData);
   // The power itself is an object of the model.
   EXPECT_EQ(gRefinableObjRegistry.GetNb(), nbObject + 1);
   scene.molecule->SetUseGlobalScatteringPower(false);
   EXPECT_EQ(gRefinableObjRegistry.GetNb(), nbObject);
}

TEST(GlobalScatteringPower, OneAtomMoleculeScattersLikeTheAtom)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   MoleculeScene scene(false);
   // The occupancy correction depends on the scattering power of overlapping atoms; without it the
   // two calculations differ only in the scattering factor.
   scene.crystal->SetUseDynPopCorr(0);
   // Held by value, so the atomic result survives the recalculation after the switch.
   const QuilVector<REAL> atomic = scene.data->GetFhklCalcSq();
   scene.molecule->SetUseGlobalScatteringPower(true);
   const QuilVector<REAL>& global = scene.data->GetFhklCalcSq();
   ASSERT_EQ(global.elementCount(), atomic.elementCount());
   // The global factor drops the atom's phase, but that phase is common to all symmetry copies and
   // cancels in the squared modulus.
   for (long i = 0; i < global.elementCount(); ++i)
      EXPECT_NEAR(global(i), atomic(i), 1e-3 * atomic.max()) << i;
}
