/*
 * Sums the patterns of the components, each times its scale factor, into one calculated pattern on
 * a regular 2theta grid, and keeps the unscaled part apart as background. The sum is made on
 * demand: setters and parameters mark clocks, and CalcPowderPattern compares them with its own
 * before it adds anything up. The wavelength, the sin(theta)/lambda limit and the 2theta
 * corrections together decide how many points are summed. A component's registry index is also its
 * slot in the scale-factor table, so the two must stay in step. The weights are derived from the
 * uncertainties, so these must be set first.
 */
#include "diffraction/PowderPattern.h"

#include <cmath>
#include <limits>

#include "diffraction/ScatteringData.h" // the diffraction parameter types
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// The scale-factor table: its slots never move, so a pattern holds at most
// this many components.
constexpr long kMaxNbComponent = 20;
// Limits of the three 2theta corrections, radians, and their derivative step.
constexpr REAL kMax2ThetaCorrection = 0.05f;
constexpr REAL k2ThetaCorrectionDerivStep = 1e-6f;
// With this factor the limit of 0.05 radian is about 2.86 degrees.
constexpr REAL kRadianToDegree = 57.29578f;

// A point index from a position in steps, truncated toward zero; positions
// too far away for a long (and NaN) are taken as far below the grid.
long TruncatedPointIndex(double steps)
{
   constexpr double kFarAway = 1e15;
   // The negated test also catches NaN, for which every comparison is false. Both ends are clamped
   // before the cast because converting a double that does not fit a long is undefined.
   if (!(steps > -kFarAway)) return static_cast<long>(-kFarAway);
   if (steps > kFarAway) return static_cast<long>(kFarAway);
   // The cast drops the fraction on either side of zero: 15.7 gives 15, and both 0.7 and -0.7 give
   // 0.
   return static_cast<long>(steps);
}
} // namespace

ObjRegistry<PowderPattern>& GetPowderPatternRegistry()
{
   // Held by a pointer that is never deleted, so a pattern destroyed while the program ends can
   // still leave the registry.
   static ObjRegistry<PowderPattern>* const registry =
       new ObjRegistry<PowderPattern>("List of all PowderPattern objects");
   return *registry;
}

ObjRegistry<PowderPattern>& gPowderPatternRegistry = GetPowderPatternRegistry();

//------------------------------------------------------------------------------
// Construction and identity

PowderPattern::PowderPattern()
    : m2ThetaMin(0), m2ThetaStep(0), mNbPoint(0), m2ThetaZero(0), m2ThetaDisplacement(0),
      m2ThetaTransparency(0), mPowderPatternComponentRegistry("Powder Pattern Components"),
      mScaleFactor(kMaxNbComponent), mMaxSinThetaOvLambda(10), mNbPointUsed(0),
      mScaleFitFailureReported(false)
{
   DebugMessage(5, "PowderPattern::PowderPattern()");
   // All the slots start at 1, used or not.
   mScaleFactor = 1;
   mSubObjRegistry.SetName("SubObjRegistry for a PowderPattern object");
   AddSubRefObj(mRadiation);
   // A virtual call in a constructor runs this class's version, even when a derived class
   // overrides it.
   InitRefParList();
   GetPowderPatternRegistry().Register(*this);
   GetTopRefinableObjRegistry().Register(*this);
}

PowderPattern::~PowderPattern()
{
   DebugMessage(5, "PowderPattern::~PowderPattern()");
   // The window shows members that die before the base's destructor.
   WXDelete();
   for (long i = 0; i < mPowderPatternComponentRegistry.GetNb(); ++i)
   {
      PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObj(i);
      // Each component is detached from the pattern before it is deleted, so neither the client
      // list nor the sub-object list is left with a dead address.
      component.DeRegisterClient(*this);
      RemoveSubRefObj(component);
      delete &component;
   }
   // Until this call the registry still holds the addresses of deleted components, so nothing may
   // look one up between the loop and here.
   mPowderPatternComponentRegistry.DeRegisterAll();
   GetPowderPatternRegistry().DeRegister(*this);
   GetTopRefinableObjRegistry().DeRegister(*this);
}

const std::string& PowderPattern::GetClassName() const
{
   static const std::string* const className = new std::string("PowderPattern");
   return *className;
}

void PowderPattern::InitRefParList()
{
   const struct
   {
      const char* name;
      REAL* value;
   } corrections[] = {{"2Theta0", &m2ThetaZero},
                      {"2ThetaDispl", &m2ThetaDisplacement},
                      {"2ThetaTransp", &m2ThetaTransparency}};
   for (const auto& correction : corrections)
   {
      // The parameter works on the member itself through its address, so the three corrections
      // must stay members of this object for as long as the parameters exist.
      RefinablePar par(correction.name, correction.value, -kMax2ThetaCorrection,
                       kMax2ThetaCorrection, gpRefParTypeCorrReflPositions,
                       REFPAR_DERIV_STEP_ABSOLUTE, true, true, true, false, kRadianToDegree);
      par.SetDerivStep(k2ThetaCorrectionDerivStep);
      par.AssignClock(mClock2ThetaCorr);
      AddPar(par);
   }
}

QuilPeer* PowderPattern::WXCreate(wxWindow* parent)
{
   // The factory picks the pattern window from the class name.
   return RefinableObj::WXCreate(parent);
}

//------------------------------------------------------------------------------
// Grid, radiation, 2theta scale

void PowderPattern::SetPowderPatternPar(REAL tthetaMin, REAL tthetaStep, unsigned long nbPoint)
{
   // Checked before any member is assigned, so a refused grid leaves the old one whole.
   if (!std::isfinite(tthetaMin) || !std::isfinite(tthetaStep) || !(tthetaStep > 0))
   {
      DebugMessageStream message;
      message << "PowderPattern::SetPowderPatternPar(): " << mName << ": 2theta min " << tthetaMin
              << " and step " << tthetaStep
              << " (radians) are not a grid: the step must be positive and both finite";
      throw QuilmoreException(message.str());
   }
   m2ThetaMin = tthetaMin;
   m2ThetaStep = tthetaStep;
   mNbPoint = nbPoint;
   // The click makes the next CalcPowderPattern sum again. The observed, sigma and weight vectors
   // keep their old lengths until new data are given.
   mClockPowderPatternPar.Click();
}

REAL PowderPattern::Get2ThetaMax() const
{
   // With a minimum of 0.1, a step of 0.01 and 100 points this gives 1.1, while the last point
   // lies at 1.09.
   return m2ThetaMin + static_cast<REAL>(mNbPoint) * m2ThetaStep;
}

const QuilVector<REAL>& PowderPattern::GetPowderPatternCalc() const
{
   CalcPowderPattern();
   return mPowderPatternCalc;
}

void PowderPattern::SetRadiationType(RadiationType type)
{
   mRadiation.SetRadiationType(type);
}

void PowderPattern::SetWavelength(REAL lambda)
{
   mRadiation.SetWavelength(lambda);
}

void PowderPattern::SetWavelength(const std::string& tubeName, REAL alpha2Alpha1Ratio)
{
   mRadiation.SetWavelength(tubeName, alpha2Alpha1Ratio);
}

REAL PowderPattern::GetWavelength() const
{
   // When the radiation holds several wavelengths, the first one stands for the pattern, also in
   // the sin(theta)/lambda limit.
   return mRadiation.GetWavelength()(0);
}

REAL PowderPattern::Get2ThetaCorr(REAL ttheta) const
{
   // The displacement term grows as 2theta nears pi, where cos(theta) goes to 0. At 2theta = 2pi/3
   // the cosine is 0.5, so a displacement of 0.001 moves the position by 0.002.
   const long double t = ttheta;
   const long double corrected =
       t + m2ThetaZero + m2ThetaDisplacement / std::cos(t / 2) + m2ThetaTransparency * std::sin(t);
   return static_cast<REAL>(corrected);
}

long PowderPattern::Get2ThetaCorrPixel(REAL ttheta) const
{
   // With a minimum of 0.1 and a step of 0.01, a corrected position of 0.257 is 15.7 steps away
   // and gives point 15. While the step is still 0 the quotient is infinite or NaN, which
   // TruncatedPointIndex turns into a far index.
   const double steps = (static_cast<double>(Get2ThetaCorr(ttheta)) - m2ThetaMin) / m2ThetaStep;
   return TruncatedPointIndex(steps);
}

//------------------------------------------------------------------------------
// sin(theta)/lambda limit

void PowderPattern::SetMaxSinThetaOvLambda(REAL max)
{
   // No clock is needed here: CalcNbPointUsed works from the current limit each time and clicks
   // its own clock if the count changes.
   mMaxSinThetaOvLambda = max;
}

void PowderPattern::CalcNbPointUsed() const
{
   // The wavelength times sin(theta)/lambda is sin(theta) at the limit. For 1.5 Angstrom and a
   // limit of 0.4 it is 0.6, so 2theta is about 1.287; on an uncorrected grid from 0.1 in steps of
   // 0.01 that is index 118, and points 0 to 117 are used.
   const REAL x = GetWavelength() * mMaxSinThetaOvLambda;
   unsigned long nbPointUsed = mNbPoint;
   // From 1 upwards no angle reaches the limit, and the whole grid is used.
   if (x < 1)
   {
      // Below the first point (a negative index): no point is used.
      const long limit = Get2ThetaCorrPixel(2 * std::asin(x));
      // The sign is tested before the cast, since a negative index would become a huge unsigned
      // count and pass for a limit beyond the grid.
      if (limit < 0)
         nbPointUsed = 0;
      else if (static_cast<unsigned long>(limit) < mNbPoint)
         nbPointUsed = static_cast<unsigned long>(limit);
   }
   // Clicked only on a real change; otherwise every call would force a new sum.
   if (nbPointUsed != mNbPointUsed)
   {
      mNbPointUsed = nbPointUsed;
      mClockNbPointUsed.Click();
   }
}

void PowderPattern::Prepare()
{
   DebugMessage(3, "PowderPattern::Prepare()");
   for (long i = 0; i < mPowderPatternComponentRegistry.GetNb(); ++i)
   {
      PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObj(i);
      // The limit goes in first, so that the component prepares itself with the current value.
      component.SetMaxSinThetaOvLambda(mMaxSinThetaOvLambda);
      component.Prepare();
   }
}

//------------------------------------------------------------------------------
// Components and the calculated pattern

void PowderPattern::AddPowderPatternComponent(PowderPatternComponent* component)
{
   DebugMessage(5, "PowderPattern::AddPowderPatternComponent()");
   // The count before registration is the index the new component will get, and so its slot in the
   // scale-factor table.
   const long nbComponent = mPowderPatternComponentRegistry.GetNb();
   if (component->GetParentPowderPattern() != nullptr)
      throw QuilmoreException("PowderPattern::AddPowderPatternComponent(): " + mName + ": " +
                              component->GetClassName() + " \"" + component->GetName() +
                              "\" belongs to a powder pattern already");
   if (nbComponent >= kMaxNbComponent)
      throw QuilmoreException("PowderPattern::AddPowderPatternComponent(): " + mName +
                              ": a pattern holds at most " + std::to_string(kMaxNbComponent) +
                              " components; " + component->GetClassName() + " \"" +
                              component->GetName() + "\" is not added");
   // Both refusals lie above this line: a refused component is untouched and still belongs to the
   // caller.
   component->SetParentPowderPattern(*this);
   AddSubRefObj(*component);
   component->RegisterClient(*this);
   mClockPowderPatternCalc.Reset();
   mPowderPatternComponentRegistry.Register(*component);
   // The slot is set whether or not the component is scalable, but CalcPowderPattern reads it only
   // for scalable ones.
   mScaleFactor(nbComponent) = 1;
   mClockScaleFactor.Click();
   if (component->IsScalable())
   {
      // The parameter points into the table, so resizing mScaleFactor would leave it with a dead
      // address. Its name is built from the component's name at this moment.
      RefinablePar scale("Scale_" + component->GetName(), mScaleFactor.rawData() + nbComponent,
                         1e-10f, 1e10f, gpRefParTypeScaleFactor, REFPAR_DERIV_STEP_RELATIVE, false,
                         true, true, false, 1);
      scale.SetDerivStep(1e-4f);
      scale.AssignClock(mClockScaleFactor);
      AddPar(scale);
   }
}

PowderPatternComponent& PowderPattern::GetPowderPatternComponent(long i)
{
   return mPowderPatternComponentRegistry.GetObj(i);
}

const PowderPatternComponent& PowderPattern::GetPowderPatternComponent(long i) const
{
   return mPowderPatternComponentRegistry.GetObj(i);
}

void PowderPattern::CalcPowderPattern() const
{
   const long nbComponent = mPowderPatternComponentRegistry.GetNb();
   // With nothing to sum the pattern is all zeros, and neither the count of used points nor the
   // clock is touched.
   if (nbComponent == 0)
   {
      mPowderPatternCalc.resize(static_cast<long>(mNbPoint));
      mPowderPatternCalc = 0;
      return;
   }
   // The components go first because their clocks, compared below, are up to date only after their
   // own calculation.
   for (long k = 0; k < nbComponent; ++k)
      mPowderPatternComponentRegistry.GetObj(k).CalcPowderPattern();
   // The points used follow the wavelength and the limit: a new count
   // needs a new sum also when no component changed (a background alone).
   CalcNbPointUsed();
   // A change of the 2theta corrections is not tested by itself: it shows here through a
   // component's clock or through a new count of used points.
   bool needSum = mClockPowderPatternCalc < mClockScaleFactor ||
                  mClockPowderPatternCalc < mClockNbPointUsed ||
                  mClockPowderPatternCalc < mClockPowderPatternPar;
   for (long k = 0; k < nbComponent && !needSum; ++k)
      needSum = mClockPowderPatternCalc <
                mPowderPatternComponentRegistry.GetObj(k).GetClockPowderPatternCalc();
   if (!needSum) return;
   DebugMessage(3, "PowderPattern::CalcPowderPattern():" << mName);

   const long nbPoint = static_cast<long>(mNbPoint);
   const long nbUsed = static_cast<long>(mNbPointUsed);
   // A vector that was just made holds no values beyond the used points:
   // its tail is cleared even during an optimisation.
   const bool calcResized = mPowderPatternCalc.elementCount() != nbPoint;
   mPowderPatternCalc.resize(nbPoint);
   REAL* calc = mPowderPatternCalc.rawData();
   bool hasBackground = false;
   for (long k = 0; k < nbComponent; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObj(k);
      const QuilVector<REAL>& componentCalc = component.GetPowderPatternCalc();
      // A component may give more points than are used, but not fewer, or the loops below would
      // read past its end. When this throws, the sum may be half made; the clock has not been
      // clicked, so the next call starts over.
      if (componentCalc.elementCount() < nbUsed)
      {
         DebugMessageStream message;
         message << "PowderPattern::CalcPowderPattern(): " << mName << ": component \""
                 << component.GetName() << "\" gives " << componentCalc.elementCount()
                 << " points for a pattern of " << nbPoint;
         throw QuilmoreException(message.str());
      }
      const REAL* c = componentCalc.rawData();
      const REAL scale = component.IsScalable() ? mScaleFactor(k) : 1;
      // The first component overwrites the old sum and the others add to it, so no clearing pass
      // is needed.
      if (k == 0)
         for (long i = 0; i < nbUsed; ++i)
            calc[i] = scale * c[i];
      else
         for (long i = 0; i < nbUsed; ++i)
            calc[i] += scale * c[i];
      // During an optimisation the tail keeps what an earlier sum left: if the count falls from
      // 118 to 110, points 110 to 117 hold old values. Whoever reads the pattern then must stop at
      // GetNbPointUsed.
      if (k == 0 && (calcResized || !mIsbeingRefined))
         for (long i = nbUsed; i < nbPoint; ++i)
            calc[i] = 0;
      if (component.IsScalable()) continue;
      // The first non-scalable component overwrites the background and later ones add to it,
      // whatever their place among the components.
      if (!hasBackground)
      {
         const bool backgroundResized = mPowderPatternBackgroundCalc.elementCount() != nbPoint;
         mPowderPatternBackgroundCalc.resize(nbPoint);
         REAL* background = mPowderPatternBackgroundCalc.rawData();
         for (long i = 0; i < nbUsed; ++i)
            background[i] = c[i];
         if (backgroundResized || !mIsbeingRefined)
            for (long i = nbUsed; i < nbPoint; ++i)
               background[i] = 0;
         hasBackground = true;
      }
      else
      {
         REAL* background = mPowderPatternBackgroundCalc.rawData();
         for (long i = 0; i < nbUsed; ++i)
            background[i] += c[i];
      }
   }
   // Emptied so that no background from an earlier sum is taken for a current one.
   if (!hasBackground) mPowderPatternBackgroundCalc.resize(0);
   // Clicked last, so that only a finished sum counts as up to date.
   mClockPowderPatternCalc.Click();
}

//------------------------------------------------------------------------------
// Excluded regions, uncertainties and weights

void PowderPattern::Add2ThetaExcludedRegion(REAL min2Theta, REAL max2Theta)
{
   // The new region goes after those that start where it starts or before:
   // regions of equal start keep the order in which they came, so that a
   // saved pattern reads back with its regions in the same order.
   const long nbRegion = mExcludedRegionMin2Theta.elementCount();
   mExcludedRegionMin2Theta.resizeKeep(nbRegion + 1);
   mExcludedRegionMax2Theta.resizeKeep(nbRegion + 1);
   long place = nbRegion;
   // Entries with a later start move up one slot, from the end. Adding a start of 0.3 to 0.1, 0.3,
   // 0.5 moves 0.5 to the last slot and puts the new region at index 2, after its equal.
   for (; place > 0 && mExcludedRegionMin2Theta(place - 1) > min2Theta; --place)
   {
      mExcludedRegionMin2Theta(place) = mExcludedRegionMin2Theta(place - 1);
      mExcludedRegionMax2Theta(place) = mExcludedRegionMax2Theta(place - 1);
   }
   mExcludedRegionMin2Theta(place) = min2Theta;
   mExcludedRegionMax2Theta(place) = max2Theta;
   // The integration intervals are cut by the excluded regions, so they have to be prepared again.
   mClockIntegratedFactorsPrep.Reset();
}

void PowderPattern::SetSigmaToSqrtIobs()
{
   // The sigma vector must already be as long as the observed one. An intensity of -4 gives 2, and
   // one of 0 gives 0, which SetWeightToInvSigmaSq raises to its floor.
   for (long i = 0; i < mPowderPatternObs.elementCount(); ++i)
      mPowderPatternObsSigma(i) = std::sqrt(std::fabs(mPowderPatternObs(i)));
}

void PowderPattern::SetWeightToInvSigmaSq(REAL minRelatSigma)
{
   // The weight vector must hold at least as many values as the sigma vector, since it is not
   // resized here.
   const long nbValue = mPowderPatternObsSigma.elementCount();
   if (nbValue == 0) return;
   const REAL largestSigma = MaxAbsValue(mPowderPatternObsSigma);
   // Without this case the floor would be 0 too, and each weight a division by zero.
   if (largestSigma == 0)
   {
      gInformUser("PowderPattern::SetWeightToInvSigmaSq(): " + mName +
                  ": every uncertainty is 0; every point gets the weight 1");
      for (long i = 0; i < nbValue; ++i)
         mPowderPatternWeight(i) = 1;
      return;
   }
   // With minRelatSigma 0.001 and a largest sigma of 100 the floor is 0.1: a sigma of 0.05 gets
   // the weight 100, and one of 2 gets 0.25. If any sigma is 0, minRelatSigma must be above 0 to
   // keep its weight finite.
   const REAL sigmaFloor = minRelatSigma * largestSigma;
   for (long i = 0; i < nbValue; ++i)
   {
      const REAL sigma = mPowderPatternObsSigma(i);
      mPowderPatternWeight(i) =
          sigma >= sigmaFloor ? 1 / sigma / sigma : 1 / sigmaFloor / sigmaFloor;
   }
}

//------------------------------------------------------------------------------
// Gene groups and least squares

void PowderPattern::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                                 unsigned int& firstGroup) const
{
   DebugMessage(4, "PowderPattern::GetGeneGroup()");
   // Each group number is drawn from the counter the first time it is
   // needed.
   struct DrawnGroup
   {
      bool isDrawn = false;
      unsigned int number = 0;
   } scaleGroup, correctionGroup;
   // Parameters are matched by address, not by name, and entries of groups that belong to other
   // objects are left alone. With firstGroup at 5, a list of scale, 2Theta0, scale gets 5, 6, 5,
   // and the counter ends at 7; a kind that is absent from the list uses up no number.
   for (long i = 0; i < list.GetNbPar(); ++i)
   {
      const RefinablePar* listPar = &list.GetPar(i);
      for (long p = 0; p < GetNbPar(); ++p)
      {
         if (listPar != &GetPar(p)) continue;
         DrawnGroup& group = listPar->GetType()->IsDescendantFromOrSameAs(gpRefParTypeScaleFactor)
                                 ? scaleGroup
                                 : correctionGroup;
         if (!group.isDrawn)
         {
            group.number = firstGroup++;
            group.isDrawn = true;
         }
         groups(i) = group.number;
      }
   }
}

unsigned int PowderPattern::GetNbLSQFunction() const
{
   return 1;
}

const QuilVector<REAL>& PowderPattern::GetLSQCalc(unsigned int) const
{
   // Brings the pattern up to date first. The vector spans the whole grid, points beyond the limit
   // and in excluded regions included.
   return GetPowderPatternCalc();
}

const QuilVector<REAL>& PowderPattern::GetLSQObs(unsigned int) const
{
   return mPowderPatternObs;
}

const QuilVector<REAL>& PowderPattern::GetLSQWeight(unsigned int) const
{
   return mPowderPatternWeight;
}
} // namespace Quilmore
