/*
 * Computes a March-Dollase correction for preferred orientation, one factor per reflection, and
 * moves its parameters during a global optimisation. Phases enter through AddPhase, directly or
 * from XMLInput, and the registry keeps them. Each phase adds five refinable parameters in a fixed
 * order, and GetPhasePar relies on that order to find them. A change of a parameter is seen
 * through mClockTexturePar, which CalcCorr compares with its own clock before it recomputes. The
 * random moves draw around the best configuration last stored by NotifyNewBestConfig, but stay
 * within one step of the current values.
 */
#include "diffraction/TextureMarchDollase.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include "diffraction/ScatteringData.h"
#include "foundations/Debug.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "model/Crystal.h"
#include "refinable/IO.h"
#include "refinable/RefinablePar.h"
#include "spacegroup/SpaceGroup.h"

namespace Quilmore
{
namespace
{
// The five parameters of a phase: name prefix, limits, whether the limits
// hold, and the optimiser's step.
struct PhaseParameterKind
{
   const char* prefix;
   REAL min, max;
   bool isLimited;
   REAL globalOptimStep;
};
// The order of the rows must match the kField constants, the member list in AddPhase and the value
// arrays of five numbers.
const PhaseParameterKind kPhaseParameter[5] = {{"Fraction_", 0, 1, true, 0.1f},
                                               {"MarchCoeff_", 0.1f, 10, true, 0.25f},
                                               {"H_", -10, 10, false, 0.1f},
                                               {"K_", -10, 10, false, 0.1f},
                                               {"L_", -10, 10, false, 0.1f}};
constexpr int kFieldFraction = 0;
constexpr int kFieldMarchCoeff = 1;
// K and L have no constants of their own: they are reached as kFieldH + 1 and kFieldH + 2.
constexpr int kFieldH = 2;

// A draw from the Cauchy distribution centred on centre with half width
// gamma, restricted to [low, high]: one value of the 15-bit generator
// through the inverse of the distribution function. A draw therefore
// never leaves the interval.
REAL RestrictedCauchyDraw(double centre, double gamma, double low, double high)
{
   // A zero width, as with a mutation amplitude of 0, would divide by zero below. In that case low
   // and high are both the current value, so the midpoint leaves it unchanged. The negated test
   // catches NaN as well.
   if (!(gamma > 0)) return static_cast<REAL>(0.5 * (low + high));
   const double pi = 3.141592653589793;
   auto distribution = [&](double x) { return std::atan((x - centre) / gamma) / pi + 0.5; };
   const double fLow = distribution(low);
   const double fHigh = distribution(high);
   // The random number is spread evenly between the distribution values of the two limits. With
   // centre 0, gamma 1 and the interval [0, 1] these are 0.5 and 0.75; a draw halfway gives u =
   // 0.625 and the value tan(pi / 8) = 0.414. If the centre lies outside the interval, the end
   // nearer to it is favoured.
   const double u =
       fLow + static_cast<double>(QuilRand()) / static_cast<double>(QUIL_RAND_MAX) * (fHigh - fLow);
   const double value = centre + gamma * std::tan(pi * (u - 0.5));
   // Rounding at the ends of the interval.
   return static_cast<REAL>(std::fmin(std::fmax(value, low), high));
}
} // namespace

TextureMarchDollase::TextureMarchDollase(const ScatteringData& data) : ScatteringCorr(data)
{
   DebugMessage(5, "TextureMarchDollase::TextureMarchDollase()");
}

TextureMarchDollase::~TextureMarchDollase()
{
   WXDelete();
   // The phases are created with new in AddPhase and belong to the registry from then on, so they
   // are deleted here.
   mPhaseRegistry.DeleteAll();
}

const std::string& TextureMarchDollase::GetName() const
{
   return GetClassName();
}

const std::string& TextureMarchDollase::GetClassName() const
{
   // The string is deliberately left on the heap: the returned reference stays valid even while
   // static objects are being destroyed at exit.
   static const std::string* const className = new std::string("TextureMarchDollase");
   return *className;
}

QuilPeer* TextureMarchDollase::WXCreate(wxWindow* parent)
{
   // An existing window is returned, so a second call does not create another one.
   if (WXGet() != nullptr) return WXGet();
   return RefinableObj::WXCreate(parent);
}

//------------------------------------------------------------------------------
// Phases

RefinablePar TextureMarchDollase::MakePhaseParameter(int field, long phaseIndex, REAL* value)
{
   const PhaseParameterKind& kind = kPhaseParameter[field];
   // The name joins prefix and phase index, such as MarchCoeff_2 for field 1 of phase 2. The
   // parameter works on the number at value, which must outlive it.
   RefinablePar par(kind.prefix + std::to_string(phaseIndex), value, kind.min, kind.max,
                    gpRefParTypeCorrIntensities, REFPAR_DERIV_STEP_ABSOLUTE, kind.isLimited, true,
                    true, false, 1);
   par.SetDerivStep(1e-7f);
   par.SetGlobalOptimStep(kind.globalOptimStep);
   return par;
}

// Returns an empty string for sound values, otherwise a phrase that AddPhase builds into its
// message. Finiteness is tested first, so the later tests need not consider NaN.
std::string TextureMarchDollase::PhaseValuesProblem(const REAL values[5])
{
   for (int field = 0; field < 5; ++field)
      if (!std::isfinite(values[field])) return "a texture phase value is not finite";
   // CalcCorr divides by the coefficient and MoveMarchCoeff takes its logarithm, so zero and
   // negative values are refused.
   if (!(values[kFieldMarchCoeff] > 0))
      return "the March coefficient " + std::to_string(values[kFieldMarchCoeff]) +
             " is not positive";
   if (values[kFieldH] == 0 && values[kFieldH + 1] == 0 && values[kFieldH + 2] == 0)
      return "the texture direction (0, 0, 0) has no direction";
   return "";
}

// The arguments are copies, so converting them in place does not touch the phase. Without a
// crystal there is no cell to measure in and the result is 0; BeginOptimization works the length
// out again.
REAL TextureMarchDollase::DirectionNorm(REAL h, REAL k, REAL l) const
{
   if (!mpData->HasCrystal()) return 0;
   mpData->GetCrystal().MillerToOrth(h, k, l);
   return std::sqrt(h * h + k * k + l * l);
}

// The values are checked before anything is created, so refused values leave the object as it was.
void TextureMarchDollase::AddPhase(REAL fraction, REAL marchCoeff, REAL h, REAL k, REAL l)
{
   DebugMessageEnter(5, "TextureMarchDollase::AddPhase()");
   const REAL values[5] = {fraction, marchCoeff, h, k, l};
   const std::string problem = PhaseValuesProblem(values);
   if (!problem.empty())
      throw QuilmoreException("TextureMarchDollase::AddPhase(): " + problem +
                              "; no texture phase is added");
   TexturePhaseMarchDollase* phase =
       new TexturePhaseMarchDollase(fraction, marchCoeff, h, k, l, *this);
   phase->mNorm = DirectionNorm(h, k, l);
   Print();
   // The index is taken before the phase is registered, so the first phase gets 0. Its parameters
   // land at positions 5n to 5n + 4 of the parameter list.
   const long n = static_cast<long>(GetNbPhase());
   REAL* members[5] = {&phase->mFraction, &phase->mMarchCoeff, &phase->mH, &phase->mK, &phase->mL};
   for (int field = 0; field < 5; ++field)
   {
      RefinablePar par = MakePhaseParameter(field, n, members[field]);
      // Ties the parameter to mClockTexturePar, so that a later change of its value makes CalcCorr
      // recompute.
      par.AssignClock(mClockTexturePar);
      AddPar(par);
   }
   Print();
   mPhaseRegistry.Register(*phase);
   mClockTexturePar.Click();
   DebugMessageLeave(5, "TextureMarchDollase::AddPhase()=");
}

unsigned long TextureMarchDollase::GetNbPhase() const
{
   return static_cast<unsigned long>(mPhaseRegistry.GetNb());
}

// Returns the index so that the check can stand inside the access itself. With two phases, index 2
// is refused; a negative number turned into unsigned becomes very large and is refused as well.
unsigned long TextureMarchDollase::CheckedPhaseIndex(unsigned long i, const char* operation) const
{
   if (i >= GetNbPhase())
      throw QuilmoreException(std::string(operation) + ": texture phase " + std::to_string(i) +
                              " does not exist (" + std::to_string(GetNbPhase()) + " phases)");
   return i;
}

REAL TextureMarchDollase::GetPhaseFraction(unsigned long i) const
{
   return mPhaseRegistry.GetObj(static_cast<long>(CheckedPhaseIndex(i, "GetPhaseFraction")))
       .mFraction;
}

REAL TextureMarchDollase::GetPhaseMarchCoeff(unsigned long i) const
{
   return mPhaseRegistry.GetObj(static_cast<long>(CheckedPhaseIndex(i, "GetPhaseMarchCoeff")))
       .mMarchCoeff;
}

REAL TextureMarchDollase::GetPhaseH(unsigned long i) const
{
   return mPhaseRegistry.GetObj(static_cast<long>(CheckedPhaseIndex(i, "GetPhaseH"))).mH;
}

REAL TextureMarchDollase::GetPhaseK(unsigned long i) const
{
   return mPhaseRegistry.GetObj(static_cast<long>(CheckedPhaseIndex(i, "GetPhaseK"))).mK;
}

REAL TextureMarchDollase::GetPhaseL(unsigned long i) const
{
   return mPhaseRegistry.GetObj(static_cast<long>(CheckedPhaseIndex(i, "GetPhaseL"))).mL;
}

RefinablePar& TextureMarchDollase::GetPhasePar(unsigned long i, int field)
{
   // Each phase owns five consecutive parameters: the March coefficient of phase 2 is at 2 * 5 + 1
   // = 11. This holds only as long as no other parameters are put between them. The field must be
   // 0 to 4 and is not checked here.
   return GetPar(static_cast<long>(CheckedPhaseIndex(i, "GetPhasePar")) * 5 + field);
}

const RefinablePar& TextureMarchDollase::GetPhasePar(unsigned long i, int field) const
{
   return GetPar(static_cast<long>(CheckedPhaseIndex(i, "GetPhasePar")) * 5 + field);
}

//------------------------------------------------------------------------------
// The correction

void TextureMarchDollase::CalcCorr() const
{
   // theta follows the reflection list, the cell and the wavelength: a
   // regenerated list is never given the factors of the old one.
   mpData->GetTheta();
   // The count is fetched before the clocks are compared, so that a change of the limit is already
   // visible in them.
   const long nbUsed = mpData->GetNbReflBelowMaxSinThetaOvLambda();
   if (mClockCorrCalc > mClockTexturePar &&
       mClockCorrCalc > mpData->GetClockNbReflBelowMaxSinThetaOvLambda() &&
       mClockCorrCalc > mpData->GetClockTheta())
      return;
   DebugMessageEnter(3, "TextureMarchDollase::CalcCorr()");
   const long nbRefl = mpData->GetNbRefl();
   double fractionSum = 0;
   for (long p = 0; p < mPhaseRegistry.GetNb(); ++p)
      fractionSum += mPhaseRegistry.GetObj(p).mFraction;
   // What the phases leave over is untextured and adds the same to all reflections. Fractions 0.3
   // and 0.5 leave 0.2. Fractions 0.9 and 0.6 exceed 1, so nothing is left over and they are
   // scaled to 0.6 and 0.4. The weights add up to 1 either way.
   const double random = fractionSum >= 1 ? 0 : 1 - fractionSum;
   const double normaliser = fractionSum >= 1 ? fractionSum : 1;
   mCorr.resize(nbRefl);
   // All reflections start with the untextured share. Those from nbUsed onwards keep just that, as
   // the loops below do not reach them.
   mCorr = static_cast<REAL>(random);

   const REAL* x = mpData->GetReflX().rawData();
   const REAL* y = mpData->GetReflY().rawData();
   const REAL* z = mpData->GetReflZ().rawData();
   REAL* corr = mCorr.rawData();
   const Crystal& crystal = mpData->GetCrystal();
   for (long p = 0; p < mPhaseRegistry.GetNb(); ++p)
   {
      const TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObj(p);
      // The equivalent directions, a direction and its opposite once.
      const QuilMatrix<REAL> directions = crystal.GetSpaceGroup().GetEquivalentReflections(
          phase.mH, phase.mK, phase.mL, true, false);
      const long nbDirection = directions.rowCount();
      // Dividing by the number of directions averages over the symmetry equivalents, so a phase
      // counts the same whether its direction has few or many of them.
      const double weight = phase.mFraction / normaliser / nbDirection;
      const double r = phase.mMarchCoeff;
      const double inverseR = 1 / r;
      for (long e = 0; e < nbDirection; ++e)
      {
         // The direction is taken into the orthonormal frame, where the angle to the reflection
         // vector follows from a plain scalar product. Both lengths are divided out, so the size
         // of the Miller indices has no influence.
         REAL ux = directions(e, 0), uy = directions(e, 1), uz = directions(e, 2);
         crystal.MillerToOrth(ux, uy, uz);
         const double length = std::sqrt(double(ux) * ux + double(uy) * uy + double(uz) * uz);
         for (long i = 0; i < nbUsed; ++i)
         {
            const double q =
                std::sqrt(double(x[i]) * x[i] + double(y[i]) * y[i] + double(z[i]) * z[i]);
            const double cosAlpha = (ux * x[i] + uy * y[i] + uz * z[i]) / (length * q);
            // This equals r^2 cos^2 + sin^2 / r. With r = 0.5 a reflection along the direction
            // gives 0.25^-1.5 = 8, and one at right angles 2^-1.5 = 0.354; r = 1 gives 1
            // everywhere. The cosine enters squared, which is why opposite directions are needed
            // only once.
            const double march = inverseR + (r * r - inverseR) * cosAlpha * cosAlpha;
            corr[i] += static_cast<REAL>(weight * std::pow(march, -1.5));
         }
      }
   }
   mClockCorrCalc.Click();
   DebugMessageLeave(3, "TextureMarchDollase::CalcCorr()");
}

//------------------------------------------------------------------------------
// Optimisation

void TextureMarchDollase::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   for (unsigned long i = 0; i < GetNbPhase(); ++i)
   {
      TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObj(static_cast<long>(i));
      const bool directionIsFree = !GetPhasePar(i, kFieldH).IsFixed() ||
                                   !GetPhasePar(i, kFieldH + 1).IsFixed() ||
                                   !GetPhasePar(i, kFieldH + 2).IsFixed();
      // MoveDirection rewrites H, K and L together, so one free index frees all three. A direction
      // is held only if all of them are fixed.
      if (directionIsFree)
         for (int field = kFieldH; field < kFieldH + 3; ++field)
            GetPhasePar(i, field).SetIsFixed(false);
      // The cell or the direction may have changed since the phase was added, and MoveDirection
      // needs the current length for its step and its rescaling.
      phase.mNorm = DirectionNorm(phase.mH, phase.mK, phase.mL);
   }
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

// The stored values are the centres of the draws in MoveFraction, MoveDirection and
// MoveMarchCoeff, which pulls later moves towards the best configuration found so far.
void TextureMarchDollase::NotifyNewBestConfig()
{
   for (long p = 0; p < mPhaseRegistry.GetNb(); ++p)
   {
      TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObj(p);
      phase.mBiasFraction = phase.mFraction;
      phase.mBiasMarchCoeff = phase.mMarchCoeff;
      phase.mBiasH = phase.mH;
      phase.mBiasK = phase.mK;
      phase.mBiasL = phase.mL;
   }
}

void TextureMarchDollase::GlobalOptRandomMove(REAL mutationAmplitude, const RefParType* type)
{
   // The flag lets the object move once, however many callers reach it in the same round. It is
   // also set when the requested type does not cover intensity corrections.
   if (mRandomMoveIsDone) return;
   if (!gpRefParTypeCorrIntensities->IsDescendantFromOrSameAs(type))
   {
      mRandomMoveIsDone = true;
      return;
   }
   DebugMessage(1, "TextureMarchDollase::GlobalOptRandomMove()");
   for (unsigned long i = 0; i < GetNbPhase(); ++i)
   {
      TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObj(static_cast<long>(i));
      if (!GetPhasePar(i, kFieldFraction).IsFixed()) MoveFraction(phase, i, mutationAmplitude);
      if (!GetPhasePar(i, kFieldH).IsFixed() || !GetPhasePar(i, kFieldH + 1).IsFixed() ||
          !GetPhasePar(i, kFieldH + 2).IsFixed())
         MoveDirection(phase, i, mutationAmplitude);
      if (!GetPhasePar(i, kFieldMarchCoeff).IsFixed()) MoveMarchCoeff(phase, i, mutationAmplitude);
   }
   mRandomMoveIsDone = true;
}

// With amplitude 1 the step is 0.1, so a fraction of 0.4 is redrawn within 0.3 to 0.5. The half
// width of 8 steps is much larger than that interval, so the pull towards the best value is
// gentle.
void TextureMarchDollase::MoveFraction(TexturePhaseMarchDollase& phase, unsigned long i,
                                       REAL amplitude)
{
   RefinablePar& par = GetPhasePar(i, kFieldFraction);
   const double step = amplitude * par.GetGlobalOptimStep();
   const double value = phase.mFraction;
   par.MutateTo(RestrictedCauchyDraw(phase.mBiasFraction, 8 * step, value - step, value + step));
}

void TextureMarchDollase::MoveDirection(TexturePhaseMarchDollase& phase, unsigned long i,
                                        REAL amplitude)
{
   const Crystal& crystal = mpData->GetCrystal();
   REAL current[3] = {phase.mH, phase.mK, phase.mL};
   REAL reference[3] = {phase.mBiasH, phase.mBiasK, phase.mBiasL};
   // The move is made in orthonormal coordinates, where a step has the same length along each axis
   // whatever the shape of the cell.
   crystal.MillerToOrth(current[0], current[1], current[2]);
   crystal.MillerToOrth(reference[0], reference[1], reference[2]);
   // The step scales with the length of the direction vector, so the angle it can turn through
   // does not depend on how large the indices are.
   const double step = phase.mNorm * amplitude * GetPhasePar(i, kFieldH).GetGlobalOptimStep();
   REAL moved[3];
   for (int c = 0; c < 3; ++c)
      moved[c] = RestrictedCauchyDraw(reference[c], 4 * step, current[c] - step, current[c] + step);
   const double length = std::sqrt(double(moved[0]) * moved[0] + double(moved[1]) * moved[1] +
                                   double(moved[2]) * moved[2]);
   // A draw through the origin has no direction: the phase keeps its own.
   if (!(length > 0) || !(phase.mNorm > 0)) return;
   for (int c = 0; c < 3; ++c)
      moved[c] = static_cast<REAL>(moved[c] * phase.mNorm / length);
   crystal.OrthToMiller(moved[0], moved[1], moved[2]);
   for (int c = 0; c < 3; ++c)
      GetPhasePar(i, kFieldH + c).MutateTo(moved[c]);
}

void TextureMarchDollase::MoveMarchCoeff(TexturePhaseMarchDollase& phase, unsigned long i,
                                         REAL amplitude)
{
   RefinablePar& par = GetPhasePar(i, kFieldMarchCoeff);
   const double step = amplitude * par.GetGlobalOptimStep();
   const double logValue = std::log(phase.mMarchCoeff);
   // Drawing the logarithm makes the step a ratio and keeps the coefficient positive. With a step
   // of 0.25 it changes by a factor between 0.78 and 1.28, so 2 moves to somewhere between 1.56
   // and 2.57.
   const double draw = RestrictedCauchyDraw(std::log(phase.mBiasMarchCoeff), 4 * step,
                                            logValue - step, logValue + step);
   par.MutateTo(static_cast<REAL>(std::exp(draw)));
}

//------------------------------------------------------------------------------
// XML elements

void TextureMarchDollase::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "TextureMarchDollase::XMLOutput():");
   XMLQuilTag element("TextureMarchDollase");
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   for (long p = 0; p < mPhaseRegistry.GetNb(); ++p)
      mPhaseRegistry.GetObj(p).XMLOutput(os, indent + 1);
   // The same tag object is written a second time, now as the closing tag.
   element.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   DebugMessageLeave(5, "TextureMarchDollase::XMLOutput():");
}

// The opening tag has been read by the caller, so reading starts inside the element and goes on to
// its closing tag. Phases are added to those already present.
void TextureMarchDollase::XMLInput(std::istream& is, const XMLQuilTag&)
{
   DebugMessageEnter(5, "TextureMarchDollase::XMLInput():" << GetName());
   for (;;)
   {
      XMLQuilTag tag;
      is >> tag;
      // The closing tag is tested before the state of the stream, so an input that ends right
      // after it is still accepted.
      if (tag.GetName() == "TextureMarchDollase" && tag.IsEndTag()) break;
      if (!is)
         throw QuilmoreException("TextureMarchDollase::XMLInput(): the input ends inside the "
                                 "TextureMarchDollase element");
      // Tags other than the start of a phase are passed over.
      if (tag.GetName() != "TexturePhaseMarchDollase" || tag.IsEndTag()) continue;
      // The phase is read on its own first, and added only when it is
      // sound: as AddPhase(0, 1, 1, 0, 0) followed by the element.
      const long n = static_cast<long>(GetNbPhase());
      // These values stand for whatever the element leaves out: no fraction, a March coefficient
      // of 1, which has no effect, and the direction (1, 0, 0).
      REAL values[5] = {0, 1, 1, 0, 0};
      std::vector<RefinablePar> parameters;
      // These temporary parameters work on the local array, so the object is untouched if reading
      // fails.
      for (int field = 0; field < 5; ++field)
         parameters.push_back(MakePhaseParameter(field, n, values + field));
      TexturePhaseMarchDollase::ReadElement(is, values, parameters);
      // AddPhase checks the values and throws if they are unsound. It gives the new parameters
      // their default settings, so the attributes that were read are copied over them afterwards;
      // n is still the index of this phase.
      AddPhase(values[0], values[1], values[2], values[3], values[4]);
      for (int field = 0; field < 5; ++field)
         GetPhasePar(static_cast<unsigned long>(n), field)
             .CopyAttributes(parameters[static_cast<std::size_t>(field)]);
   }
   DebugMessageLeave(5, "TextureMarchDollase::XMLInput()");
}
} // namespace Quilmore
