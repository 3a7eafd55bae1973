// The geometric structure factor of ScatteringData, the innermost loop of
// every cost function:
//    GSF_p(h) = sum over the components of power p, their symmetric positions x
//               of occupancy x dynamical correction x exp(2 pi i h.x)
// with the lattice translations, the inversion centre and its position applied
// as one factor per reflection.
//
// How the work is cut down:
// - the positions are those of the operations without the inversion and the
//   lattice translations; a centric group sums cosines only and doubles them;
// - every reflection in use that repeats an earlier one, or is the Friedel
//   mate of one (-h -k -l), takes its value from it (the conjugate for a mate:
//   the geometric factor holds no resonant term);
// - the loops run over blocks of 8 reflections held in vector registers, the
//   positions streaming past; the exact mode evaluates cos and sin of 2 pi t
//   with a short polynomial, the fast mode looks them up in the 10000-entry
//   tables with an integer phase index;
// - the vector code is compiled twice, for AVX2 with FMA and for the
//   baseline x86-64, and chosen at run time, so that the library runs on any
//   x86-64.
#include "diffraction/ScatteringData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILMORE_HAS_X86_DISPATCH 1
#endif

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "spacegroup/SpaceGroup.h"

namespace Quilmore
{
REAL gTabulatedCosine[kNbTabulatedTrig];
REAL gTabulatedSine[kNbTabulatedTrig];

void InitLibQuilTabulCosine()
{
   static std::once_flag built;
   std::call_once(built,
                  []
                  {
                     DebugMessage(10, "InitLibQuilTabulCosine()");
                     // 10000 / (2 pi) in single precision.
                     const REAL entriesPerRadian = 1591.5494f;
                     for (long i = 0; i < kNbTabulatedTrig; ++i)
                     {
                        const double angle = static_cast<REAL>(i) / entriesPerRadian;
                        gTabulatedCosine[i] = static_cast<REAL>(std::cos(angle));
                        gTabulatedSine[i] = static_cast<REAL>(std::sin(angle));
                     }
                  });
}

namespace
{
// The first fast computation of the process announces and builds the tables.
void EnsureTabulatedTrigFunctions()
{
   static const bool built = []
   {
      WriteConsoleLine("Init tabulated sin and cosine functions.");
      InitLibQuilTabulCosine();
      return true;
   }();
   (void)built;
}

constexpr long kBlock = 8; // reflections per vector block
constexpr double kTwoPi = 6.283185307179586;
// Positions are truncated to 1/10000 of a cell edge in fast mode.
constexpr long kFastSteps = kNbTabulatedTrig;
// The fast phase index h X' + k Y' + l Z' is exact in single precision
// below 2^24.
constexpr double kFloatExactIntegerLimit = 16777216.0;

// ---------------------------------------------------------------------------
// Kernels
// ---------------------------------------------------------------------------
typedef float Vec8f __attribute__((vector_size(32)));
typedef int Vec8i __attribute__((vector_size(32)));

struct PositionStream
{
   const REAL* x;
   const REAL* y;
   const REAL* z;
   const REAL* weight;
   long count;
};

struct DistinctReflections
{
   const REAL* h;
   const REAL* k;
   const REAL* l;
   long nbBlock;
};

[[gnu::always_inline]] inline void Load8(const REAL* p, Vec8f& v)
{
   std::memcpy(&v, p, sizeof v);
}

[[gnu::always_inline]] inline void Store8(REAL* p, const Vec8f& v)
{
   std::memcpy(p, &v, sizeof v);
}

// cos(2 pi t) and sin(2 pi t), t in cycles (|t| < 1e6): t is split into a
// quarter turn q/4 and a rest of at most 1/8 turn, whose sine and cosine
// come from the minimax polynomials of Cephes' sinf and cosf (error about
// 1e-7 on [-pi/4, pi/4]); q mod 4 then swaps and signs them.
[[gnu::always_inline]] inline void CosSinTwoPi(const Vec8f& t, Vec8f& cosine, Vec8f& sine)
{
   const float roundingShift = 12582912.f; // 1.5 x 2^23: adding it rounds to an integer
   const Vec8f quarter = (t * 4.f + roundingShift) - roundingShift;
   const Vec8f x = (t - quarter * 0.25f) * 6.2831853071795865f;
   const Vec8f x2 = x * x;
   const Vec8f s =
       x + x * x2 * (-1.6666654611e-1f + x2 * (8.3321608736e-3f + x2 * -1.9515295891e-4f));
   const Vec8f c =
       1.f - 0.5f * x2 +
       x2 * x2 *
           (4.166664568298827e-2f + x2 * (-1.388731625493765e-3f + x2 * 2.443315711809948e-5f));
   const Vec8i q = __builtin_convertvector(quarter, Vec8i);
   const Vec8i swap = -(q & 1);
   const Vec8i cBits = (Vec8i)c;
   const Vec8i sBits = (Vec8i)s;
   const Vec8i cosBits = ((cBits & ~swap) | (sBits & swap)) ^ (((q + 1) & 2) << 30);
   const Vec8i sinBits = ((sBits & ~swap) | (cBits & swap)) ^ ((q & 2) << 30);
   cosine = (Vec8f)cosBits;
   sine = (Vec8f)sinBits;
}

// re (and im) of each distinct reflection = sum over the positions of
// w cos (and w sin) of 2 pi (h x + k y + l z).
template <bool withSine>
[[gnu::always_inline]] inline void
AccumulateExactBody(const DistinctReflections& refl, const PositionStream& pos, REAL* re, REAL* im)
{
   for (long b = 0; b < refl.nbBlock; ++b)
   {
      Vec8f h, k, l;
      Load8(refl.h + b * kBlock, h);
      Load8(refl.k + b * kBlock, k);
      Load8(refl.l + b * kBlock, l);
      Vec8f sumCos = {};
      Vec8f sumSin = {};
      for (long n = 0; n < pos.count; ++n)
      {
         const Vec8f t = h * pos.x[n] + k * pos.y[n] + l * pos.z[n];
         Vec8f c, s;
         CosSinTwoPi(t, c, s);
         sumCos += pos.weight[n] * c;
         if (withSine) sumSin += pos.weight[n] * s;
      }
      Store8(re + b * kBlock, sumCos);
      if (withSine) Store8(im + b * kBlock, sumSin);
   }
}

template <bool withSine>
void AccumulateExactBaseline(const DistinctReflections& refl, const PositionStream& pos, REAL* re,
                             REAL* im)
{
   AccumulateExactBody<withSine>(refl, pos, re, im);
}

// Fast mode on any machine, and for indices too large for the single-
// precision index: integer phase index from the indices reduced into
// 0..9999 (so that no product or sum leaves 32 bits).
template <bool withSine>
void AccumulateTabulatedInteger(const int* hReduced, const int* kReduced, const int* lReduced,
                                long nbDistinct, const PositionStream& pos, REAL* re, REAL* im)
{
   for (long j = 0; j < nbDistinct; ++j)
   {
      re[j] = 0;
      if (withSine) im[j] = 0;
   }
   for (long n = 0; n < pos.count; ++n)
   {
      const int x = static_cast<int>(pos.x[n]);
      const int y = static_cast<int>(pos.y[n]);
      const int z = static_cast<int>(pos.z[n]);
      const REAL w = pos.weight[n];
      for (long j = 0; j < nbDistinct; ++j)
      {
         const unsigned int phase =
             static_cast<unsigned int>(hReduced[j] * x + kReduced[j] * y + lReduced[j] * z) %
             static_cast<unsigned int>(kFastSteps);
         re[j] += w * gTabulatedCosine[phase];
         if (withSine) im[j] += w * gTabulatedSine[phase];
      }
   }
}

#ifdef QUILMORE_HAS_X86_DISPATCH
template <bool withSine>
__attribute__((target("avx2,fma"))) void
AccumulateExactAvx2(const DistinctReflections& refl, const PositionStream& pos, REAL* re, REAL* im)
{
   AccumulateExactBody<withSine>(refl, pos, re, im);
}

// Fast mode with the phase index in single precision, exact while
// (|h| + |k| + |l|) x 9999 < 2^24: t - 10000 floor(t / 10000), corrected
// by one turn where the rounded quotient is one off.
template <bool withSine>
__attribute__((target("avx2,fma"))) void AccumulateTabulatedAvx2(const DistinctReflections& refl,
                                                                 const PositionStream& pos,
                                                                 REAL* re, REAL* im)
{
   const __m256 steps = _mm256_set1_ps(static_cast<float>(kFastSteps));
   const __m256 inverseSteps = _mm256_set1_ps(1.f / static_cast<float>(kFastSteps));
   const __m256 zero = _mm256_setzero_ps();
   for (long b = 0; b < refl.nbBlock; ++b)
   {
      const __m256 h = _mm256_loadu_ps(refl.h + b * kBlock);
      const __m256 k = _mm256_loadu_ps(refl.k + b * kBlock);
      const __m256 l = _mm256_loadu_ps(refl.l + b * kBlock);
      __m256 sumCos = zero;
      __m256 sumSin = zero;
      for (long n = 0; n < pos.count; ++n)
      {
         const __m256 t =
             _mm256_fmadd_ps(h, _mm256_set1_ps(pos.x[n]),
                             _mm256_fmadd_ps(k, _mm256_set1_ps(pos.y[n]),
                                             _mm256_mul_ps(l, _mm256_set1_ps(pos.z[n]))));
         const __m256 turns = _mm256_floor_ps(_mm256_mul_ps(t, inverseSteps));
         __m256 phase = _mm256_fnmadd_ps(turns, steps, t);
         phase = _mm256_add_ps(phase, _mm256_and_ps(_mm256_cmp_ps(phase, zero, _CMP_LT_OQ), steps));
         phase =
             _mm256_sub_ps(phase, _mm256_and_ps(_mm256_cmp_ps(phase, steps, _CMP_GE_OQ), steps));
         const __m256i index = _mm256_cvttps_epi32(phase);
         const __m256 weight = _mm256_set1_ps(pos.weight[n]);
         sumCos = _mm256_fmadd_ps(weight, _mm256_i32gather_ps(gTabulatedCosine, index, 4), sumCos);
         if (withSine)
            sumSin = _mm256_fmadd_ps(weight, _mm256_i32gather_ps(gTabulatedSine, index, 4), sumSin);
      }
      _mm256_storeu_ps(re + b * kBlock, sumCos);
      if (withSine) _mm256_storeu_ps(im + b * kBlock, sumSin);
   }
}

bool HasAvx2AndFma()
{
   static const bool supported = []
   {
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
   }();
   return supported;
}
#endif

// Whole-number indices give a key; a repeated key is a repeated reflection.
bool ReflectionKey(REAL h, REAL k, REAL l, long long& key)
{
   const double limit = 1 << 20;
   if (h != std::floor(h) || k != std::floor(k) || l != std::floor(l)) return false;
   if (!(std::fabs(h) < limit && std::fabs(k) < limit && std::fabs(l) < limit)) return false;
   const long long offset = 1 << 20;
   key = ((static_cast<long long>(h) + offset) << 42) |
         ((static_cast<long long>(k) + offset) << 21) | (static_cast<long long>(l) + offset);
   return true;
}

int ReducedIndex(long index)
{
   const long reduced = index % kFastSteps;
   return static_cast<int>(reduced < 0 ? reduced + kFastSteps : reduced);
}

long PaddedToBlocks(long n)
{
   return (n + kBlock - 1) / kBlock * kBlock;
}
} // namespace

// ---------------------------------------------------------------------------
// The reflections computed and their factors
// ---------------------------------------------------------------------------
void ScatteringData::PrepareGeomStructFactorReflections(const SpaceGroup& spaceGroup) const
{
   if (mClockGeomReflections > mClockHKL &&
       mClockGeomReflections > spaceGroup.GetClockSpaceGroup() &&
       mpGeomReflectionsSpaceGroup == &spaceGroup && mGeomNbReflUsed == mNbReflUsed)
      return;
   const long nbUsed = mNbReflUsed;
   mDistinctOfRefl.resize(static_cast<size_t>(nbUsed));
   mImagSignOfRefl.resize(static_cast<size_t>(nbUsed));
   mDistinctH.clear();
   mDistinctK.clear();
   mDistinctL.clear();
   std::unordered_map<long long, long> distinctOfKey;
   for (long j = 0; j < nbUsed; ++j)
   {
      const REAL h = mH(j), k = mK(j), l = mL(j);
      long long key = 0, mateKey = 0;
      if (ReflectionKey(h, k, l, key) && ReflectionKey(-h, -k, -l, mateKey))
      {
         auto same = distinctOfKey.find(key);
         if (same != distinctOfKey.end())
         {
            mDistinctOfRefl[j] = same->second;
            mImagSignOfRefl[j] = 1;
            continue;
         }
         auto mate = distinctOfKey.find(mateKey);
         if (mate != distinctOfKey.end())
         {
            mDistinctOfRefl[j] = mate->second;
            mImagSignOfRefl[j] = -1;
            continue;
         }
         distinctOfKey[key] = static_cast<long>(mDistinctH.size());
      }
      mDistinctOfRefl[j] = static_cast<long>(mDistinctH.size());
      mImagSignOfRefl[j] = 1;
      mDistinctH.push_back(h);
      mDistinctK.push_back(k);
      mDistinctL.push_back(l);
   }
   mNbDistinctRefl = static_cast<long>(mDistinctH.size());
   const size_t padded = static_cast<size_t>(PaddedToBlocks(mNbDistinctRefl));
   mDistinctH.resize(padded, 0);
   mDistinctK.resize(padded, 0);
   mDistinctL.resize(padded, 0);
   mDistinctReal.resize(padded);
   mDistinctImag.resize(padded);

   // Fast phase index: the integer indices as the table wants them.
   mDistinctIntH.resize(padded);
   mDistinctIntK.resize(padded);
   mDistinctIntL.resize(padded);
   double largestIndexSum = 0;
   for (size_t d = 0; d < padded; ++d)
   {
      const long h = static_cast<long>(mDistinctH[d]);
      const long k = static_cast<long>(mDistinctK[d]);
      const long l = static_cast<long>(mDistinctL[d]);
      mDistinctIntH[d] = ReducedIndex(h);
      mDistinctIntK[d] = ReducedIndex(k);
      mDistinctIntL[d] = ReducedIndex(l);
      const bool isWhole = mDistinctH[d] == h && mDistinctK[d] == k && mDistinctL[d] == l;
      const double indexSum =
          isWhole ? std::fabs(double(h)) + std::fabs(double(k)) + std::fabs(double(l))
                  : kFloatExactIntegerLimit;
      if (indexSum > largestIndexSum) largestIndexSum = indexSum;
   }
   mFastIndexFitsInFloat = largestIndexSum * (kFastSteps - 1) < kFloatExactIntegerLimit;

   // One complex factor per reflection: the lattice translations (their sum
   // of cosines), the doubling of a centric group and the phase of an
   // inversion centre off the origin (at half its translation).
   const SgOps& ops = spaceGroup.GetSgOps();
   const bool isCentric = spaceGroup.HasInversionCenter();
   const bool isShifted = isCentric && !spaceGroup.IsInversionCenterAtOrigin();
   mDistinctFactorReal.resize(padded);
   mDistinctFactorImag.resize(padded);
   for (size_t d = 0; d < padded; ++d)
   {
      const double h = mDistinctH[d], k = mDistinctK[d], l = mDistinctL[d];
      double lattice = 1;
      for (int t = 1; t < ops.nLTr; ++t)
         lattice += std::cos(kTwoPi * (h * ops.LTr[t][0] + k * ops.LTr[t][1] + l * ops.LTr[t][2]) /
                             SgSTBF);
      if (isCentric) lattice *= 2;
      double phase = 0;
      if (isShifted)
         phase = kTwoPi * (h * ops.inversionT[0] + k * ops.inversionT[1] + l * ops.inversionT[2]) /
                 (2 * SgSTBF);
      mDistinctFactorReal[d] = static_cast<REAL>(lattice * std::cos(phase));
      mDistinctFactorImag[d] = static_cast<REAL>(lattice * std::sin(phase));
   }
   mpGeomReflectionsSpaceGroup = &spaceGroup;
   mGeomNbReflUsed = nbUsed;
   mClockGeomReflections.Click();
}

// ---------------------------------------------------------------------------
// Symmetric positions
// ---------------------------------------------------------------------------
void ScatteringData::CollectSymmetricPositions(const ScatteringComponentList& components,
                                               const SpaceGroup& spaceGroup,
                                               const QuilVector<long>& powerNumber,
                                               long nbPowerNumber,
                                               bool useFastLessPreciseFunc) const
{
   const SgOps& ops = spaceGroup.GetSgOps();
   const long nbComponent = components.GetNbComponent();
   // Positions of a centric group with its inversion off the origin are
   // taken about the centre, at half the inversion's translation.
   const bool isShifted =
       spaceGroup.HasInversionCenter() && !spaceGroup.IsInversionCenterAtOrigin();
   double shift[3] = {0, 0, 0};
   if (isShifted)
      for (int i = 0; i < 3; ++i)
         shift[i] = ops.inversionT[i] / (2.0 * SgSTBF);

   mPowerPositionBegin.assign(static_cast<size_t>(nbPowerNumber + 1), 0);
   for (long c = 0; c < nbComponent; ++c)
      if (powerNumber(c) >= 0) mPowerPositionBegin[powerNumber(c) + 1] += ops.nSeitz;
   for (long p = 0; p < nbPowerNumber; ++p)
      mPowerPositionBegin[p + 1] += mPowerPositionBegin[p];
   const size_t nbPosition = static_cast<size_t>(mPowerPositionBegin[nbPowerNumber]);
   mSymmetricX.resize(nbPosition);
   mSymmetricY.resize(nbPosition);
   mSymmetricZ.resize(nbPosition);
   mSymmetricWeight.resize(nbPosition);

   std::vector<long>& next = mPowerPositionBegin; // filled back below
   for (long c = 0; c < nbComponent; ++c)
   {
      const long p = powerNumber(c);
      if (p < 0) continue;
      const ScatteringComponent& component = components(c);
      const double x = component.mX, y = component.mY, z = component.mZ;
      const REAL weight = component.mOccupancy * component.mDynPopCorr;
      for (int s = 0; s < ops.nSeitz; ++s)
      {
         const int* r = ops.Seitz[s].R;
         const int* t = ops.Seitz[s].T;
         double position[3] = {r[0] * x + r[1] * y + r[2] * z + double(t[0]) / SgSTBF - shift[0],
                               r[3] * x + r[4] * y + r[5] * z + double(t[1]) / SgSTBF - shift[1],
                               r[6] * x + r[7] * y + r[8] * z + double(t[2]) / SgSTBF - shift[2]};
         // Into [0, 1): the phase then stays small whatever cell the
         // component sits in, and the fast index within the table.
         REAL reduced[3];
         for (int i = 0; i < 3; ++i)
         {
            double u = position[i] - std::floor(position[i]);
            if (!(u < 1)) u = 0;
            reduced[i] = useFastLessPreciseFunc ? static_cast<REAL>(std::floor(u * kFastSteps))
                                                : static_cast<REAL>(u);
            if (!useFastLessPreciseFunc && !(reduced[i] < 1)) reduced[i] = 0;
         }
         const size_t slot = static_cast<size_t>(next[p]++);
         mSymmetricX[slot] = reduced[0];
         mSymmetricY[slot] = reduced[1];
         mSymmetricZ[slot] = reduced[2];
         mSymmetricWeight[slot] = weight;
      }
   }
   // next[p] now holds the end of power p, which is the begin of p + 1.
   for (long p = nbPowerNumber; p > 0; --p)
      mPowerPositionBegin[p] = mPowerPositionBegin[p - 1];
   mPowerPositionBegin[0] = 0;
}

// ---------------------------------------------------------------------------
// The geometric structure factor
// ---------------------------------------------------------------------------
void ScatteringData::GeomStructFactor(const ScatteringComponentList& components,
                                      const SpaceGroup& spaceGroup,
                                      const QuilVector<long>& powerNumber,
                                      std::vector<QuilVector<REAL>>& real,
                                      std::vector<QuilVector<REAL>>& imag,
                                      bool useFastLessPreciseFunc) const
{
   DebugMessage(3, "ScatteringData::GeomStructFactor(Vx,Vy,Vz,...)");
   DebugMessage(2, "-->Using fast functions:" << useFastLessPreciseFunc);
   if (useFastLessPreciseFunc) EnsureTabulatedTrigFunctions();
   const long nbPowerNumber = static_cast<long>(real.size());
   const bool isCentric = spaceGroup.HasInversionCenter();
   PrepareGeomStructFactorReflections(spaceGroup);
   CollectSymmetricPositions(components, spaceGroup, powerNumber, nbPowerNumber,
                             useFastLessPreciseFunc);
   const DistinctReflections refl{mDistinctH.data(), mDistinctK.data(), mDistinctL.data(),
                                  PaddedToBlocks(mNbDistinctRefl) / kBlock};
   REAL* re = mDistinctReal.data();
   REAL* im = mDistinctImag.data();
#ifdef QUILMORE_HAS_X86_DISPATCH
   const bool useAvx2 = HasAvx2AndFma();
#else
   const bool useAvx2 = false;
#endif
   for (long p = 0; p < nbPowerNumber; ++p)
   {
      const long begin = mPowerPositionBegin[p];
      const PositionStream pos{mSymmetricX.data() + begin, mSymmetricY.data() + begin,
                               mSymmetricZ.data() + begin, mSymmetricWeight.data() + begin,
                               mPowerPositionBegin[p + 1] - begin};
      if (useFastLessPreciseFunc)
      {
#ifdef QUILMORE_HAS_X86_DISPATCH
         if (useAvx2 && mFastIndexFitsInFloat)
         {
            if (isCentric)
               AccumulateTabulatedAvx2<false>(refl, pos, re, im);
            else
               AccumulateTabulatedAvx2<true>(refl, pos, re, im);
         }
         else
#endif
             if (isCentric)
            AccumulateTabulatedInteger<false>(mDistinctIntH.data(), mDistinctIntK.data(),
                                              mDistinctIntL.data(), mNbDistinctRefl, pos, re, im);
         else
            AccumulateTabulatedInteger<true>(mDistinctIntH.data(), mDistinctIntK.data(),
                                             mDistinctIntL.data(), mNbDistinctRefl, pos, re, im);
      }
      else
      {
#ifdef QUILMORE_HAS_X86_DISPATCH
         if (useAvx2)
         {
            if (isCentric)
               AccumulateExactAvx2<false>(refl, pos, re, im);
            else
               AccumulateExactAvx2<true>(refl, pos, re, im);
         }
         else
#endif
             if (isCentric)
            AccumulateExactBaseline<false>(refl, pos, re, im);
         else
            AccumulateExactBaseline<true>(refl, pos, re, im);
      }

      // The factor of each distinct reflection, then every reflection in
      // use from its distinct one.
      const REAL* factorReal = mDistinctFactorReal.data();
      const REAL* factorImag = mDistinctFactorImag.data();
      real[p].resize(mNbRefl);
      imag[p].resize(mNbRefl);
      REAL* outReal = real[p].rawData();
      REAL* outImag = imag[p].rawData();
      const long* distinct = mDistinctOfRefl.data();
      const REAL* imagSign = mImagSignOfRefl.data();
      for (long j = 0; j < mNbReflUsed; ++j)
      {
         const long d = distinct[j];
         if (isCentric)
         {
            outReal[j] = re[d] * factorReal[d];
            outImag[j] = imagSign[j] * re[d] * factorImag[d];
         }
         else
         {
            outReal[j] = re[d] * factorReal[d];
            outImag[j] = imagSign[j] * im[d] * factorReal[d];
         }
      }
      for (long j = mNbReflUsed; j < mNbRefl; ++j)
      {
         outReal[j] = 0;
         outImag[j] = 0;
      }
   }
   mClockGeomStructFact.Click();
}
} // namespace Quilmore
