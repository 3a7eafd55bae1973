#ifndef QUILMORE_FUZZ_POWDERIMPORTFUZZCHECK_H
#define QUILMORE_FUZZ_POWDERIMPORTFUZZCHECK_H

// Runs one powder data importer (a pattern's seven, or the background's) on
// arbitrary bytes, as its file operation does on an opened file. Shared by
// the fuzz targets and by the test that replays their seeds and the inputs
// they found.
//
// Besides what the sanitizers see, the check is: an input either imports
// (a grid of 1 to 10^7 points with a positive finite step, one finite Iobs
// and sigma per point, weights that are no NaN and not negative; sorted
// background points, one parameter each) or raises QuilmoreException and
// leaves the pattern (grid, Iobs, sigma, weights) or the background exactly
// as it was. Any other exception escapes to the fuzzer.
//
// Refusals raise QuilmoreException, whose emergency save writes a file into
// the working directory: run from a scratch directory. The fuzz targets turn
// the save off (DropEmergencySaves): a synced file per refused input would
// take most of the run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "foundations/QuilmoreException.h"
#include "foundations/WholeFileSave.h"

namespace QuilmoreFuzz
{
using Quilmore::PowderPattern;
using Quilmore::PowderPatternBackground;
using Quilmore::QuilVector;
using Quilmore::REAL;

enum class PowderImporter
{
   Fullprof,
   PSI_DMC,
   ILL_D1AD2B,
   Xdd,
   SietronicsCPI,
   TwoThetaObsSigma,
   TwoThetaObs,
   UserBackground
};

inline std::vector<REAL> ValuesOf(const QuilVector<REAL>& vector)
{
   return std::vector<REAL>(vector.rawData(), vector.rawData() + vector.elementCount());
}

// What an import replaces (bitwise: NaN never appears in a kept pattern).
struct PatternSnapshot
{
   explicit PatternSnapshot(const PowderPattern& p)
       : nbPoint(p.GetNbPoint()), min(p.Get2ThetaMin()), step(p.Get2ThetaStep()),
         obs(ValuesOf(p.GetPowderPatternObs())), sigma(ValuesOf(p.GetPowderPatternObsSigma())),
         weight(ValuesOf(p.GetPowderPatternWeight()))
   {
   }
   bool operator==(const PatternSnapshot& o) const
   {
      return nbPoint == o.nbPoint && min == o.min && step == o.step && obs == o.obs &&
             sigma == o.sigma && weight == o.weight;
   }
   unsigned long nbPoint;
   REAL min, step;
   std::vector<REAL> obs, sigma, weight;
};

struct BackgroundSnapshot
{
   explicit BackgroundSnapshot(const PowderPatternBackground& b)
       : twoTheta(ValuesOf(b.GetInterpPoint2Theta())),
         intensity(ValuesOf(b.GetInterpPointIntensity())), nbPar(b.GetNbPar())
   {
   }
   bool operator==(const BackgroundSnapshot& o) const
   {
      return twoTheta == o.twoTheta && intensity == o.intensity && nbPar == o.nbPar;
   }
   std::vector<REAL> twoTheta, intensity;
   long nbPar;
};

inline bool IsImportedPatternSound(const PowderPattern& p)
{
   const long n = static_cast<long>(p.GetNbPoint());
   if (n < 1 || n > 10000000) return false;
   if (!std::isfinite(p.Get2ThetaMin()) || !std::isfinite(p.Get2ThetaStep()) ||
       !(p.Get2ThetaStep() > 0))
      return false;
   if (p.GetPowderPatternObs().elementCount() != n ||
       p.GetPowderPatternObsSigma().elementCount() != n ||
       p.GetPowderPatternWeight().elementCount() != n)
      return false;
   for (long i = 0; i < n; ++i)
   {
      const REAL w = p.GetPowderPatternWeight()(i);
      if (!std::isfinite(p.GetPowderPatternObs()(i)) ||
          !std::isfinite(p.GetPowderPatternObsSigma()(i)) || std::isnan(w) || w < 0)
         return false;
   }
   return true;
}

inline bool IsImportedBackgroundSound(const PowderPatternBackground& b)
{
   const QuilVector<REAL>& twoTheta = b.GetInterpPoint2Theta();
   const long n = twoTheta.elementCount();
   if (b.GetNbInterpPoint() != n || b.GetInterpPointIntensity().elementCount() != n ||
       b.GetNbPar() != n)
      return false;
   for (long i = 1; i < n; ++i)
      if (!(twoTheta(i) > twoTheta(i - 1))) return false;
   // The computation on the parent's grid gives one value per point.
   return b.GetPowderPatternCalc().elementCount() ==
          static_cast<long>(b.GetParentPowderPattern()->GetNbPoint());
}

inline void RunPatternImport(PowderPattern& pattern, PowderImporter importer, std::istream& is)
{
   const std::string name = "fuzz input";
   switch (importer)
   {
   case PowderImporter::Fullprof:
      return pattern.ImportPowderPatternFullprof(is, name);
   case PowderImporter::PSI_DMC:
      return pattern.ImportPowderPatternPSI_DMC(is, name);
   case PowderImporter::ILL_D1AD2B:
      return pattern.ImportPowderPatternILL_D1AD2B(is, name);
   case PowderImporter::Xdd:
      return pattern.ImportPowderPatternXdd(is, name);
   case PowderImporter::SietronicsCPI:
      return pattern.ImportPowderPatternSietronicsCPI(is, name);
   case PowderImporter::TwoThetaObsSigma:
      return pattern.ImportPowderPattern2ThetaObsSigma(is, name, 0);
   case PowderImporter::TwoThetaObs:
      return pattern.ImportPowderPattern2ThetaObs(is, name, 0);
   case PowderImporter::UserBackground:
      break;
   }
}

// A pattern of 3 known points, with a background of 2 known points.
struct FuzzTarget
{
   FuzzTarget() : background(new PowderPatternBackground)
   {
      pattern.AddPowderPatternComponent(background);
      Restore();
   }
   void Restore()
   {
      pattern.SetPowderPatternPar(0.2f, 0.001f, 3);
      QuilVector<REAL> obs(3);
      obs(0) = 10;
      obs(1) = 20;
      obs(2) = 30;
      pattern.SetPowderPatternObs(obs);
      QuilVector<REAL> twoTheta(2), intensity(2);
      twoTheta(0) = 0.1f;
      twoTheta(1) = 0.3f;
      intensity(0) = 5;
      intensity(1) = 7;
      background->SetInterpPoints(twoTheta, intensity);
   }
   PowderPattern pattern;
   PowderPatternBackground* background; // owned by the pattern
};

// For the fuzz targets: refusals save nothing.
inline void DropEmergencySaves()
{
   Quilmore::SetWholeFileSave(nullptr);
}

// False when the importer broke its contract on these bytes.
inline bool CheckPowderImport(PowderImporter importer, const std::string& bytes)
{
   static FuzzTarget* const target = new FuzzTarget;
   target->Restore();
   std::istringstream is(bytes);
   if (importer == PowderImporter::UserBackground)
   {
      const BackgroundSnapshot before(*target->background);
      try
      {
         target->background->ImportUserBackground(is, "fuzz input");
      }
      catch (const Quilmore::QuilmoreException&)
      {
         return BackgroundSnapshot(*target->background) == before;
      }
      return IsImportedBackgroundSound(*target->background);
   }
   const PatternSnapshot before(target->pattern);
   try
   {
      RunPatternImport(target->pattern, importer, is);
   }
   catch (const Quilmore::QuilmoreException&)
   {
      return PatternSnapshot(target->pattern) == before;
   }
   return IsImportedPatternSound(target->pattern);
}
} // namespace QuilmoreFuzz

// The two entry points of a fuzz target for one importer: no emergency
// saves, and a trap when the importer breaks its contract.
#define QUILMORE_POWDER_IMPORT_FUZZ_TARGET(importer)                                               \
   extern "C" int LLVMFuzzerInitialize(int*, char***)                                              \
   {                                                                                               \
      QuilmoreFuzz::DropEmergencySaves();                                                          \
      return 0;                                                                                    \
   }                                                                                               \
   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)               \
   {                                                                                               \
      const std::string bytes(reinterpret_cast<const char*>(data), size);                          \
      if (!QuilmoreFuzz::CheckPowderImport(QuilmoreFuzz::PowderImporter::importer, bytes))         \
         __builtin_trap();                                                                         \
      return 0;                                                                                    \
   }

#endif
