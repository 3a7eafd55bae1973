#ifndef QUILMORE_FUZZ_HKLIMPORTFUZZREAD_H
#define QUILMORE_FUZZ_HKLIMPORTFUZZREAD_H

// Reads arbitrary bytes with the single-crystal importers, as the import
// commands do with a file. Shared by the two fuzz targets and by the test
// that replays the inputs the fuzzer found.
//
// The input's first line holds the reflection count and, for the importer
// with sigmas, the number of header lines ("3318 0"); the rest is the file.
// Checked besides what the sanitizers see: a refused file raises
// QuilmoreException and leaves the data set exactly as it was; an accepted
// one gives one observed value, sigma and weight per reflection, all
// finite, no weight below 0, whole indices within +-1000, and finite
// agreement factors.

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"

namespace QuilmoreFuzz
{
using Quilmore::DiffractionDataSingleCrystal;
using Quilmore::QuilVector;
using Quilmore::REAL;

// A crystal of two atoms (for the whole process), and a data set of three
// observed reflections that each input starts from.
inline Quilmore::Crystal& GetImportFuzzCrystal()
{
   static Quilmore::Crystal* const crystal = []
   {
      auto* c = new Quilmore::Crystal(5.1f, 6.2f, 7.3f, 1.5f, 1.6f, 1.7f, "P1");
      auto* oxygen = new Quilmore::ScatteringPowerAtom("O", "O", 1.0f);
      c->AddScatteringPower(oxygen);
      c->AddScatterer(new Quilmore::Atom(0.1f, 0.2f, 0.3f, "O1", oxygen));
      c->AddScatterer(new Quilmore::Atom(0.6f, 0.5f, 0.9f, "O2", oxygen));
      return c;
   }();
   return *crystal;
}

inline void SetStartingReflections(DiffractionDataSingleCrystal& data)
{
   QuilVector<long> h(3), k(3), l(3);
   QuilVector<REAL> iobs(3), sigma(3);
   for (long i = 0; i < 3; ++i)
   {
      h(i) = i + 1;
      k(i) = -i;
      l(i) = 2 * i;
      iobs(i) = 100.f * (i + 1);
      sigma(i) = 3.f + i;
   }
   data.SetWavelength(1.54056f);
   data.SetHklIobs(h, k, l, iobs, sigma);
   data.SetWeightToInvSigmaSq(0);
}

struct ObservedSnapshot
{
   explicit ObservedSnapshot(const DiffractionDataSingleCrystal& d)
       : nbRefl(d.GetNbRefl()), h(d.GetH()), k(d.GetK()), l(d.GetL()), iobs(d.GetIobs()),
         sigma(d.GetSigma()), weight(d.GetWeight())
   {
   }
   bool IsSame(const DiffractionDataSingleCrystal& d) const
   {
      if (d.GetNbRefl() != nbRefl || d.GetIobs().elementCount() != nbRefl) return false;
      for (long i = 0; i < nbRefl; ++i)
         if (d.GetH()(i) != h(i) || d.GetK()(i) != k(i) || d.GetL()(i) != l(i) ||
             d.GetIobs()(i) != iobs(i) || d.GetSigma()(i) != sigma(i) ||
             d.GetWeight()(i) != weight(i))
            return false;
      return true;
   }
   long nbRefl;
   QuilVector<REAL> h, k, l, iobs, sigma, weight;
};

inline bool IsWholeIndex(REAL v)
{
   return v == std::floor(v) && std::fabs(v) <= 1000;
}

// What an accepted file must give.
inline bool IsSoundImport(const DiffractionDataSingleCrystal& d, long nbRefl)
{
   const long n = d.GetNbRefl();
   // A 0 0 0 row is dropped by the sort.
   if (n != nbRefl && n != nbRefl - 1) return false;
   if (d.GetIobs().elementCount() != n || d.GetSigma().elementCount() != n ||
       d.GetWeight().elementCount() != n || d.GetMultiplicity().elementCount() != n)
      return false;
   for (long i = 0; i < n; ++i)
   {
      if (!IsWholeIndex(d.GetH()(i)) || !IsWholeIndex(d.GetK()(i)) || !IsWholeIndex(d.GetL()(i)))
         return false;
      // A weight far below the floor's 1/floor^2 may underflow to 0.
      if (!std::isfinite(d.GetIobs()(i)) || !std::isfinite(d.GetSigma()(i)) ||
          !std::isfinite(d.GetWeight()(i)) || !(d.GetWeight()(i) >= 0))
         return false;
   }
   return true;
}

// False when a property fails.
inline bool ImportHklFuzzInput(const std::string& bytes, bool withSigma)
{
   const std::string::size_type end = bytes.find('\n');
   if (end == std::string::npos) return true;
   long nbRefl = 0, nbHeaderLines = 0;
   const char* first = bytes.data();
   const char* last = bytes.data() + end;
   std::from_chars_result count = std::from_chars(first, last, nbRefl);
   if (count.ec != std::errc()) return true;
   if (withSigma && count.ptr < last && *count.ptr == ' ')
      if (std::from_chars(count.ptr + 1, last, nbHeaderLines).ec != std::errc()) return true;
   // Beyond this the file cannot hold the rows anyway; it is refused short.
   if (nbRefl > 100000) return true;
   DiffractionDataSingleCrystal data(GetImportFuzzCrystal());
   SetStartingReflections(data);
   const ObservedSnapshot before(data);
   std::istringstream file(bytes.substr(end + 1));
   try
   {
      if (withSigma)
         data.ImportHklIobsSigma(file, "fuzz input", nbRefl, nbHeaderLines);
      else
         data.ImportHklIobs(file, "fuzz input", nbRefl);
   }
   catch (const Quilmore::QuilmoreException&)
   {
      return before.IsSame(data);
   }
   bool isSound = IsSoundImport(data, nbRefl);
   if (isSound && data.GetNbRefl() > 0 && data.GetNbRefl() <= 300)
   {
      isSound = std::isfinite(data.GetCostFunctionValue(0)) &&
                std::isfinite(data.GetCostFunctionValue(1)) && std::isfinite(data.Chi2());
   }
   return isSound;
}
} // namespace QuilmoreFuzz

#endif
