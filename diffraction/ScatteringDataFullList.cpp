// The full reflection list of a crystal up to a maximum angle, with or without
// the merging of equivalent reflections.
#include "diffraction/ScatteringData.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"

namespace Quilmore
{
namespace
{
constexpr double kHalfPi = 1.5707963267948966;
// Reflections whose theta lies within this of a group's first one are the
// candidates of the group (radians).
constexpr double kMergeThetaWindow = 0.002;
// The largest box of index triples generated: beyond it the list would take
// gigabytes (a huge cell at a tiny wavelength).
constexpr double kMaxNbGeneratedTriples = 1e8;

// The index range along one axis for a cell edge (Angstrom) and the largest
// s (1/Angstrom): |h| <= a |h a* + k b* + l c*| = 2 a s.
long MaxIndexAlongEdge(double edge, double maxSinThetaOverLambda)
{
   return static_cast<long>(2 * edge * maxSinThetaOverLambda + 1);
}

// The representative of a set of equivalent reflections is the one with the
// most positive indices: (h, k, l) each counts +1 when positive, -1 when
// negative, 0 when 0 (1 0 0 scores 0, 1 1 0 scores 1, 1 1 1 scores 2).
int RepresentativeScore(REAL h, REAL k, REAL l)
{
   const double sum =
       h / std::fabs(h + 0.001) + k / std::fabs(k + 0.001) + l / std::fabs(l + 0.001);
   return static_cast<int>(sum);
}

bool IsGreaterHKL(REAL h1, REAL k1, REAL l1, REAL h2, REAL k2, REAL l2)
{
   if (h1 != h2) return h1 > h2;
   if (k1 != k2) return k1 > k2;
   return l1 > l2;
}

struct ReflectionGroup
{
   long representative;
   int multiplicity;
};
} // namespace

void ScatteringData::GenHKLFullSpace(REAL maxTheta, bool useMultiplicity)
{
   gInformUser("Generating Full HKL list...");
   DebugMessage(5, "ScatteringData::GenHKLFullSpace()");
   const REAL wavelength = GetRadiation().GetWavelength()(0);
   if (!(wavelength > 0.01f))
      throw QuilmoreException("ScatteringData::GenHKLFullSpace()       no wavelength assigned "
                              "yet to this ScatteringData object.");
   if (mpCrystal == nullptr)
      throw QuilmoreException("ScatteringData::GenHKLFullSpace()       no crystal assigned yet "
                              "to this ScatteringData object.");
   DebugMessage(3, " ->Max theta=" << maxTheta << " Using Multiplicity : " << useMultiplicity);
   const double a = mpCrystal->LatticePar(0);
   const double b = mpCrystal->LatticePar(1);
   const double c = mpCrystal->LatticePar(2);
   DebugMessage(3, "-> wavelength:" << wavelength << "a,b,c:" << a << "," << b << "," << c);

   // An angle of pi/2 or more reaches the whole sphere of reflection.
   const double maxSinThetaOverLambda =
       maxTheta >= kHalfPi ? 1.0 / wavelength : std::sin(double(maxTheta)) / wavelength;
   const long maxH = MaxIndexAlongEdge(a, maxSinThetaOverLambda);
   const long maxK = MaxIndexAlongEdge(b, maxSinThetaOverLambda);
   const long maxL = MaxIndexAlongEdge(c, maxSinThetaOverLambda);
   DebugMessage(5, "->maxH : " << maxH << "  maxK : " << maxK << "maxL : " << maxL);
   const double nbTriples = double(2 * maxH + 1) * double(2 * maxK + 1) * double(2 * maxL + 1);
   if (!(nbTriples <= kMaxNbGeneratedTriples))
      throw QuilmoreException(
          "ScatteringData::GenHKLFullSpace(): " + mName + ": " +
          std::to_string(static_cast<long long>(nbTriples)) +
          " index triples (|h| <= " + std::to_string(maxH) + ", |k| <= " + std::to_string(maxK) +
          ", |l| <= " + std::to_string(maxL) + ") are too many for a reflection list");

   const long nbRefl = (2 * maxH + 1) * (2 * maxK + 1) * (2 * maxL + 1);
   QuilVector<REAL> h(nbRefl), k(nbRefl), l(nbRefl);
   long i = 0;
   for (long hh = maxH; hh >= -maxH; --hh)
      for (long kk = maxK; kk >= -maxK; --kk)
         for (long ll = maxL; ll >= -maxL; --ll)
         {
            h(i) = static_cast<REAL>(hh);
            k(i) = static_cast<REAL>(kk);
            l(i) = static_cast<REAL>(ll);
            ++i;
         }
   SetHKL(h, k, l);
   DebugMessage(5, "ScatteringData::GenHKLFullSpace():Finished setting h, k and l...");
   SortReflectionByTheta(maxTheta);

   if (useMultiplicity && mNbRefl > 0)
   {
      DebugMessage(3, "ScatteringData::GenHKLFullSpace():Multiplicity...");
      const SpaceGroup& spaceGroup = mpCrystal->GetSpaceGroup();
      const QuilVector<REAL>& theta = GetTheta();
      std::vector<bool> isGrouped(static_cast<size_t>(mNbRefl), false);
      std::vector<ReflectionGroup> groups;
      for (long first = 0; first < mNbRefl; ++first)
      {
         if (isGrouped[first]) continue;
         ReflectionGroup group{first, 1};
         isGrouped[first] = true;
         const double firstTheta = theta(first);
         for (long candidate = first + 1; candidate < mNbRefl; ++candidate)
         {
            // The next reflection is always a candidate; the following ones
            // while they stay within the window.
            if (candidate > first + 1 &&
                !(std::fabs(firstTheta - theta(candidate)) < kMergeThetaWindow))
               break;
            const long r = group.representative;
            const int equivalence = spaceGroup.AreReflectionsEquivalent(
                mH(r), mK(r), mL(r), mH(candidate), mK(candidate), mL(candidate));
            if (equivalence == 1 || (equivalence == 2 && mIgnoreImagScattFact))
            {
               ++group.multiplicity;
               isGrouped[candidate] = true;
               const int scoreCandidate =
                   RepresentativeScore(mH(candidate), mK(candidate), mL(candidate));
               const int scoreRepresentative = RepresentativeScore(mH(r), mK(r), mL(r));
               if (scoreCandidate > scoreRepresentative ||
                   (scoreCandidate == scoreRepresentative &&
                    IsGreaterHKL(mH(candidate), mK(candidate), mL(candidate), mH(r), mK(r), mL(r))))
                  group.representative = candidate;
            }
         }
         groups.push_back(group);
      }
      std::vector<long> representatives;
      std::vector<int> multiplicities;
      for (const ReflectionGroup& group : groups)
      {
         representatives.push_back(group.representative);
         multiplicities.push_back(group.multiplicity);
      }
      SelectReflections(representatives.data(), static_cast<long>(groups.size()),
                        multiplicities.data());
   }
   else
      mMultiplicity = 1;

   EliminateExtinctReflections();
   mClockHKL.Click();
   char message[100];
   std::snprintf(message, sizeof message, "Generating Full HKL list...Done (kept %ld reflections)",
                 mNbRefl);
   gInformUser(message);
   DebugMessage(5, "ScatteringData::GenHKLFullSpace():End");
}
} // namespace Quilmore
