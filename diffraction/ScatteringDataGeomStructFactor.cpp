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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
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

// The longest run of the fast mode (longer ones are cut): its sums stay in
// registers and a small stack array.
constexpr int kMaxFastRunLength = 32;

struct FastRunList
{
   const FastReflectionRun* runs;
   long count;
   const long* distinct; // the distinct reflection at each place of the run order
};

// The largest number of index values (h, k and l together) for which the
// fast mode tabulates exp(2 pi i v X' / 10000) per position; beyond it the
// fast mode computes one integer phase index per term.
constexpr long kMaxFastIndexValues = 4096;

// Positions in blocks of 8 with their weights, the tabulated
// exp(2 pi i Z' / 10000) and, for every index value v of each axis,
// exp(2 pi i v X' / 10000) (axis h), ... Y' (k), ... Z' (l): entry
// ((axisStart[a] + v - min) * count + block) * 8 + lane.
struct PositionBlocks
{
   const REAL* weight;
   const REAL* stepCos;
   const REAL* stepSin;
   const REAL* expCos;
   const REAL* expSin;
   long axisStart[3];
   long count;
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
__attribute__((target("avx2,fma"))) inline float HorizontalSum(__m256 v)
{
   const __m128 pairs = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
   const __m128 quads = _mm_add_ps(pairs, _mm_movehl_ps(pairs, pairs));
   return _mm_cvtss_f32(_mm_add_ss(quads, _mm_shuffle_ps(quads, quads, 1)));
}

template <bool withSine>
__attribute__((target("avx2,fma"))) void
AccumulateExactAvx2(const DistinctReflections& refl, const PositionStream& pos, REAL* re, REAL* im)
{
   AccumulateExactBody<withSine>(refl, pos, re, im);
}

// Fast mode, vectorised over 8 positions at a time, along runs of
// reflections h k l, h k l+1, ...: the first phase of a run is looked up in
// the tables at its integer index (h X' + k Y' + l Z') mod 10000, and each
// next one is the previous times the tabulated exp(2 pi i Z' / 10000) of the
// position, a rotation of two multiplications and two fused ones where a
// lookup would be a gather of 8 scattered entries. The values are those of
// the tables to a few 1e-7.
// The first phases of a run for one block of 8 positions:
// exp(2 pi i (h X' + k Y' + l Z') / 10000) as the product of the three
// tabulated factors of the axes.
__attribute__((target("avx2,fma"))) inline void FirstPhasesOfRun(const FastReflectionRun& run,
                                                                 const PositionBlocks& blocks,
                                                                 long b, __m256& c, __m256& s)
{
   const long hAt = ((blocks.axisStart[0] + run.h) * blocks.count + b) * kBlock;
   const long kAt = ((blocks.axisStart[1] + run.k) * blocks.count + b) * kBlock;
   const long lAt = ((blocks.axisStart[2] + run.l) * blocks.count + b) * kBlock;
   const __m256 hCos = _mm256_loadu_ps(blocks.expCos + hAt);
   const __m256 hSin = _mm256_loadu_ps(blocks.expSin + hAt);
   const __m256 kCos = _mm256_loadu_ps(blocks.expCos + kAt);
   const __m256 kSin = _mm256_loadu_ps(blocks.expSin + kAt);
   const __m256 lCos = _mm256_loadu_ps(blocks.expCos + lAt);
   const __m256 lSin = _mm256_loadu_ps(blocks.expSin + lAt);
   const __m256 hkCos = _mm256_fmsub_ps(hCos, kCos, _mm256_mul_ps(hSin, kSin));
   const __m256 hkSin = _mm256_fmadd_ps(hCos, kSin, _mm256_mul_ps(hSin, kCos));
   c = _mm256_fmsub_ps(hkCos, lCos, _mm256_mul_ps(hkSin, lSin));
   s = _mm256_fmadd_ps(hkCos, lSin, _mm256_mul_ps(hkSin, lCos));
}

// One turn of the phases by the position's tabulated exp(2 pi i Z' / 10000).
__attribute__((target("avx2,fma"))) inline void Turn(__m256& c, __m256& s, __m256 stepCos,
                                                     __m256 stepSin)
{
   const __m256 nextCos = _mm256_fmsub_ps(c, stepCos, _mm256_mul_ps(s, stepSin));
   s = _mm256_fmadd_ps(s, stepCos, _mm256_mul_ps(c, stepSin));
   c = nextCos;
}

// Fast mode, vectorised over 8 positions at a time, along runs of
// reflections h k l, h k l+1, ...: the first phase of a run is the product
// of the tabulated factors of its h, k and l, and each next one is the
// previous times the tabulated exp(2 pi i Z' / 10000) of the position, a
// rotation of two multiplications and two fused ones where a lookup would
// be a gather of 8 scattered entries. The values are those of the tables to
// a few 1e-7. Blocks go by pairs, so that two turns are under way at a time.
template <bool withSine>
__attribute__((target("avx2,fma"))) void AccumulateTabulatedRunsAvx2(const FastRunList& runs,
                                                                     const PositionBlocks& blocks,
                                                                     REAL* re, REAL* im)
{
   const __m256 zero = _mm256_setzero_ps();
   __m256 sumCos[kMaxFastRunLength];
   __m256 sumSin[kMaxFastRunLength];
   for (long r = 0; r < runs.count; ++r)
   {
      const FastReflectionRun& run = runs.runs[r];
      for (int t = 0; t < run.length; ++t)
      {
         sumCos[t] = zero;
         if (withSine) sumSin[t] = zero;
      }
      long b = 0;
      for (; b + 1 < blocks.count; b += 2)
      {
         __m256 c0, s0, c1, s1;
         FirstPhasesOfRun(run, blocks, b, c0, s0);
         FirstPhasesOfRun(run, blocks, b + 1, c1, s1);
         const __m256 stepCos0 = _mm256_loadu_ps(blocks.stepCos + b * kBlock);
         const __m256 stepSin0 = _mm256_loadu_ps(blocks.stepSin + b * kBlock);
         const __m256 weight0 = _mm256_loadu_ps(blocks.weight + b * kBlock);
         const __m256 stepCos1 = _mm256_loadu_ps(blocks.stepCos + (b + 1) * kBlock);
         const __m256 stepSin1 = _mm256_loadu_ps(blocks.stepSin + (b + 1) * kBlock);
         const __m256 weight1 = _mm256_loadu_ps(blocks.weight + (b + 1) * kBlock);
         for (int t = 0; t < run.length; ++t)
         {
            sumCos[t] = _mm256_fmadd_ps(weight0, c0, _mm256_fmadd_ps(weight1, c1, sumCos[t]));
            if (withSine)
               sumSin[t] = _mm256_fmadd_ps(weight0, s0, _mm256_fmadd_ps(weight1, s1, sumSin[t]));
            Turn(c0, s0, stepCos0, stepSin0);
            Turn(c1, s1, stepCos1, stepSin1);
         }
      }
      if (b < blocks.count)
      {
         __m256 c, s;
         FirstPhasesOfRun(run, blocks, b, c, s);
         const __m256 stepCos = _mm256_loadu_ps(blocks.stepCos + b * kBlock);
         const __m256 stepSin = _mm256_loadu_ps(blocks.stepSin + b * kBlock);
         const __m256 weight = _mm256_loadu_ps(blocks.weight + b * kBlock);
         for (int t = 0; t < run.length; ++t)
         {
            sumCos[t] = _mm256_fmadd_ps(weight, c, sumCos[t]);
            if (withSine) sumSin[t] = _mm256_fmadd_ps(weight, s, sumSin[t]);
            Turn(c, s, stepCos, stepSin);
         }
      }
      for (int t = 0; t < run.length; ++t)
      {
         const long d = runs.distinct[run.first + t];
         re[d] = HorizontalSum(sumCos[t]);
         if (withSine) im[d] = HorizontalSum(sumSin[t]);
      }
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

// Calls kernel with std::true_type or std::false_type, for the kernels'
// withSine template argument.
template <class Kernel> void WithSineOrNot(bool withSine, Kernel&& kernel)
{
   if (withSine)
      kernel(std::true_type());
   else
      kernel(std::false_type());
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
   mDistinctIsEveryRefl = mNbDistinctRefl == nbUsed;
   const size_t padded = static_cast<size_t>(PaddedToBlocks(mNbDistinctRefl));
   mDistinctH.resize(padded, 0);
   mDistinctK.resize(padded, 0);
   mDistinctL.resize(padded, 0);
   mDistinctReal.resize(padded);
   mDistinctImag.resize(padded);

   // Fast phase index: the integer indices as the table wants them, and
   // the runs of consecutive l along which the fast mode turns its phases.
   mDistinctIntH.resize(padded);
   mDistinctIntK.resize(padded);
   mDistinctIntL.resize(padded);
   mDistinctAreWhole = true;
   for (size_t d = 0; d < padded; ++d)
   {
      const long h = static_cast<long>(mDistinctH[d]);
      const long k = static_cast<long>(mDistinctK[d]);
      const long l = static_cast<long>(mDistinctL[d]);
      mDistinctIntH[d] = ReducedIndex(h);
      mDistinctIntK[d] = ReducedIndex(k);
      mDistinctIntL[d] = ReducedIndex(l);
      mDistinctAreWhole =
          mDistinctAreWhole && mDistinctH[d] == h && mDistinctK[d] == k && mDistinctL[d] == l;
   }
   BuildFastRuns();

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

void ScatteringData::BuildFastRuns() const
{
   mFastRuns.clear();
   mFastRunDistinct.clear();
   if (!mDistinctAreWhole || mNbDistinctRefl == 0) return;
   const REAL* axes[3] = {mDistinctH.data(), mDistinctK.data(), mDistinctL.data()};
   long nbIndexValue = 0;
   for (int a = 0; a < 3; ++a)
   {
      const auto range = std::minmax_element(axes[a], axes[a] + mNbDistinctRefl);
      mFastIndexMin[a] = static_cast<long>(*range.first);
      mFastIndexRange[a] = static_cast<long>(*range.second) - mFastIndexMin[a] + 1;
      nbIndexValue += mFastIndexRange[a];
   }
   if (nbIndexValue > kMaxFastIndexValues) return;
   mFastRunDistinct.resize(static_cast<size_t>(mNbDistinctRefl));
   for (long d = 0; d < mNbDistinctRefl; ++d)
      mFastRunDistinct[d] = d;
   const REAL* h = mDistinctH.data();
   const REAL* k = mDistinctK.data();
   const REAL* l = mDistinctL.data();
   std::sort(mFastRunDistinct.begin(), mFastRunDistinct.end(),
             [&](long a, long b)
             {
                if (h[a] != h[b]) return h[a] < h[b];
                if (k[a] != k[b]) return k[a] < k[b];
                return l[a] < l[b];
             });
   for (long i = 0; i < mNbDistinctRefl; ++i)
   {
      const long d = mFastRunDistinct[i];
      if (!mFastRuns.empty())
      {
         FastReflectionRun& run = mFastRuns.back();
         const long previous = mFastRunDistinct[i - 1];
         if (h[d] == h[previous] && k[d] == k[previous] && l[d] == l[previous] + 1 &&
             run.length < kMaxFastRunLength)
         {
            ++run.length;
            continue;
         }
      }
      mFastRuns.push_back({static_cast<int>(h[d] - mFastIndexMin[0]),
                           static_cast<int>(k[d] - mFastIndexMin[1]),
                           static_cast<int>(l[d] - mFastIndexMin[2]), 1, i});
   }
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

namespace
{
// The positions of a stream (in 1/10000 of the cell) in blocks of 8, the
// last padded with weight 0, each with its tabulated exp(2 pi i Z' / 10000)
// and exp(2 pi i v X' / 10000) for every index value v of the three axes.
struct BlockStorage
{
   std::vector<int>& x;
   std::vector<int>& y;
   std::vector<int>& z;
   std::vector<REAL>& weight;
   std::vector<REAL>& stepCos;
   std::vector<REAL>& stepSin;
   std::vector<REAL>& expCos;
   std::vector<REAL>& expSin;
};

PositionBlocks FillPositionBlocks(const PositionStream& pos, const long indexMin[3],
                                  const long indexRange[3], BlockStorage storage)
{
   const long nbBlock = (pos.count + kBlock - 1) / kBlock;
   const size_t size = static_cast<size_t>(nbBlock * kBlock);
   storage.x.resize(size);
   storage.y.resize(size);
   storage.z.resize(size);
   storage.weight.resize(size);
   storage.stepCos.resize(size);
   storage.stepSin.resize(size);
   for (size_t i = 0; i < size; ++i)
   {
      const bool isPosition = static_cast<long>(i) < pos.count;
      storage.x[i] = isPosition ? static_cast<int>(pos.x[i]) : 0;
      storage.y[i] = isPosition ? static_cast<int>(pos.y[i]) : 0;
      storage.z[i] = isPosition ? static_cast<int>(pos.z[i]) : 0;
      storage.weight[i] = isPosition ? pos.weight[i] : 0;
      storage.stepCos[i] = gTabulatedCosine[storage.z[i]];
      storage.stepSin[i] = gTabulatedSine[storage.z[i]];
   }
   PositionBlocks blocks{storage.weight.data(),
                         storage.stepCos.data(),
                         storage.stepSin.data(),
                         nullptr,
                         nullptr,
                         {0, indexRange[0], indexRange[0] + indexRange[1]},
                         nbBlock};
   const size_t nbValue = static_cast<size_t>(indexRange[0] + indexRange[1] + indexRange[2]);
   storage.expCos.resize(nbValue * size);
   storage.expSin.resize(nbValue * size);
   const std::vector<int>* coordinates[3] = {&storage.x, &storage.y, &storage.z};
   for (int a = 0; a < 3; ++a)
   {
      const int* p = coordinates[a]->data();
      const size_t first = static_cast<size_t>(blocks.axisStart[a] * nbBlock) * kBlock;
      for (size_t i = 0; i < size; ++i)
      {
         // The index of v X' for v = min, then one X' more per value (both
         // factors below 10000: the product stays within 32 bits).
         int phase = (ReducedIndex(indexMin[a]) * p[i]) % static_cast<int>(kFastSteps);
         for (long v = 0; v < indexRange[a]; ++v)
         {
            storage.expCos[first + v * size + i] = gTabulatedCosine[phase];
            storage.expSin[first + v * size + i] = gTabulatedSine[phase];
            phase += p[i];
            if (phase >= kFastSteps) phase -= static_cast<int>(kFastSteps);
         }
      }
   }
   blocks.expCos = storage.expCos.data();
   blocks.expSin = storage.expSin.data();
   return blocks;
}

// Every reflection in use from its distinct one: out = sum x factor, the
// imaginary part conjugated for a Friedel mate.
void ExpandDistinct(const REAL* __restrict real, const REAL* __restrict imag,
                    const REAL* __restrict factorReal, const REAL* __restrict factorImag,
                    const long* __restrict distinct, const REAL* __restrict imagSign, long nbUsed,
                    REAL* __restrict outReal, REAL* __restrict outImag)
{
   for (long j = 0; j < nbUsed; ++j)
   {
      const long d = distinct[j];
      outReal[j] = real[d] * factorReal[d];
      outImag[j] = imagSign[j] * imag[d] * factorImag[d];
   }
}

// The same when every reflection in use is its own distinct one.
void ExpandDistinctInOrder(const REAL* __restrict real, const REAL* __restrict imag,
                           const REAL* __restrict factorReal, const REAL* __restrict factorImag,
                           long nbUsed, REAL* __restrict outReal, REAL* __restrict outImag)
{
   for (long j = 0; j < nbUsed; ++j)
   {
      outReal[j] = real[j] * factorReal[j];
      outImag[j] = imag[j] * factorImag[j];
   }
}
} // namespace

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
      // An acentric sum needs the sines too.
      const bool withSine = !isCentric;
      if (useFastLessPreciseFunc)
      {
#ifdef QUILMORE_HAS_X86_DISPATCH
         if (useAvx2 && !mFastRuns.empty())
         {
            const PositionBlocks blocks =
                FillPositionBlocks(pos, mFastIndexMin, mFastIndexRange,
                                   {mBlockX, mBlockY, mBlockZ, mBlockWeight, mBlockStepCos,
                                    mBlockStepSin, mBlockExpCos, mBlockExpSin});
            const FastRunList runs{mFastRuns.data(), static_cast<long>(mFastRuns.size()),
                                   mFastRunDistinct.data()};
            WithSineOrNot(
                withSine, [&](auto sine)
                { AccumulateTabulatedRunsAvx2<decltype(sine)::value>(runs, blocks, re, im); });
         }
         else
#endif
            WithSineOrNot(withSine,
                          [&](auto sine)
                          {
                             AccumulateTabulatedInteger<decltype(sine)::value>(
                                 mDistinctIntH.data(), mDistinctIntK.data(), mDistinctIntL.data(),
                                 mNbDistinctRefl, pos, re, im);
                          });
      }
#ifdef QUILMORE_HAS_X86_DISPATCH
      else if (useAvx2)
         WithSineOrNot(withSine, [&](auto sine)
                       { AccumulateExactAvx2<decltype(sine)::value>(refl, pos, re, im); });
#endif
      else
         WithSineOrNot(withSine, [&](auto sine)
                       { AccumulateExactBaseline<decltype(sine)::value>(refl, pos, re, im); });

      // The factor of each distinct reflection, then every reflection in
      // use from its distinct one.
      const REAL* factorReal = mDistinctFactorReal.data();
      const REAL* factorImag = mDistinctFactorImag.data();
      real[p].resize(mNbRefl);
      imag[p].resize(mNbRefl);
      REAL* outReal = real[p].rawData();
      REAL* outImag = imag[p].rawData();
      // A centric sum is real; its factor carries the phase of an
      // inversion centre off the origin.
      const REAL* imagSource = isCentric ? re : im;
      const REAL* imagFactor = isCentric ? factorImag : factorReal;
      if (mDistinctIsEveryRefl)
         ExpandDistinctInOrder(re, imagSource, factorReal, imagFactor, mNbReflUsed, outReal,
                               outImag);
      else
         ExpandDistinct(re, imagSource, factorReal, imagFactor, mDistinctOfRefl.data(),
                        mImagSignOfRefl.data(), mNbReflUsed, outReal, outImag);
      for (long j = mNbReflUsed; j < mNbRefl; ++j)
      {
         outReal[j] = 0;
         outImag[j] = 0;
      }
   }
   mClockGeomStructFact.Click();
}
} // namespace Quilmore
