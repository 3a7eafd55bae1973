/*
 * Computes intensity correction factors for the reflections of a data set and caches them until
 * their inputs change. GetCorr is the way in: it runs the derived class's CalcCorr, which refills
 * mCorr if needed and clicks mClockCorrCalc after the last factor. The Lorentz and slit factors
 * depend on theta alone and hand their formula to CalcCorrFromTheta; the polarisation factor also
 * depends on the beam, so it has its own test and loop. Theta must be fetched before its clock is
 * read.
 */
#include "diffraction/ScatteringCorr.h"

#include <cmath>

#include "diffraction/ScatteringData.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

namespace Quilmore
{
namespace
{
const std::string& LorentzName()
{
   // Not deleted, so references handed out by GetName stay valid during program exit.
   static const std::string* const name = new std::string("LorentzCorr");
   return *name;
}

const std::string& PolarizationName()
{
   static const std::string* const name = new std::string("PolarizationCorr");
   return *name;
}

const std::string& SlitApertureName()
{
   static const std::string* const name = new std::string("PowderSlitApertureCorr");
   return *name;
}

// A relative change of A below this keeps the polarisation factors.
constexpr double kPolarAfactorTolerance = 1e-4;
} // namespace

ScatteringCorr::ScatteringCorr(const ScatteringData& scattData) : mpData(&scattData)
{
   DebugMessage(5, "ScatteringCorr::ScatteringCorr(&scattData)");
}

ScatteringCorr::~ScatteringCorr()
{
   DebugMessage(5, "ScatteringCorr::~ScatteringCorr()");
}

// The reference is to the cache itself, so a later call that recomputes changes the values the
// caller sees.
const QuilVector<REAL>& ScatteringCorr::GetCorr() const
{
   CalcCorr();
   return mCorr;
}

bool ScatteringCorr::IsThetaNewer() const
{
   // Written as a negated "older than", so equal clocks count as changed and lead to a
   // recomputation.
   return !(mpData->GetClockTheta() < mClockCorrCalc);
}

void ScatteringCorr::CalcCorrFromTheta(double (*factor)(double theta)) const
{
   // GetTheta may recompute theta and click its clock. Testing IsThetaNewer first would compare
   // against the old clock and could keep outdated factors.
   const QuilVector<REAL>& theta = mpData->GetTheta();
   if (!IsThetaNewer()) return;
   const long nbRefl = mpData->GetNbRefl();
   mCorr.resize(nbRefl);
   for (long i = 0; i < nbRefl; ++i)
      mCorr(i) = static_cast<REAL>(factor(theta(i)));
   mClockCorrCalc.Click();
}

// ---------------------------------------------------------------------------
LorentzCorr::LorentzCorr(const ScatteringData& scattData) : ScatteringCorr(scattData) {}

LorentzCorr::~LorentzCorr() {}

const std::string& LorentzCorr::GetName() const
{
   return LorentzName();
}

const std::string& LorentzCorr::GetClassName() const
{
   return LorentzName();
}

void LorentzCorr::CalcCorr() const
{
   // Theta = pi/6 gives 1 / sin(pi/3) = 1.155. The lambda captures nothing, which is what lets it
   // convert to a plain function pointer.
   CalcCorrFromTheta([](double theta) { return 1 / std::sin(2 * theta); });
}

// ---------------------------------------------------------------------------
PolarizationCorr::PolarizationCorr(const ScatteringData& scattData)
    : ScatteringCorr(scattData), mPolarAfactor(1.0f)
{
}

PolarizationCorr::~PolarizationCorr() {}

const std::string& PolarizationCorr::GetName() const
{
   return PolarizationName();
}

const std::string& PolarizationCorr::GetClassName() const
{
   return PolarizationName();
}

void PolarizationCorr::CalcCorr() const
{
   const QuilVector<REAL>& theta = mpData->GetTheta();
   const long double rate = mpData->GetRadiation().GetLinearPolarRate();
   const long double a = (1 - rate) / (1 + rate);
   // A rate of -1 divides by zero and gives an infinite A; the throw comes before the cached
   // factors are touched.
   if (!std::isfinite(a))
      throw QuilmoreException("PolarizationCorr::CalcCorr(): the linear polarisation rate " +
                              std::to_string(static_cast<double>(rate)) +
                              " has no polarisation factor");
   // Theta is compared by clock but the rate by value, because the rate has no clock. From A = 1,
   // a change to 1.00005 keeps the factors and one to 1.001 recomputes them.
   if (!IsThetaNewer() &&
       std::fabs(double(mPolarAfactor) - double(a)) < kPolarAfactorTolerance * mPolarAfactor)
      return;
   DebugMessage(10, "PolarizationCorr::CalcCorr()");
   mPolarAfactor = static_cast<REAL>(a);
   const long nbRefl = mpData->GetNbRefl();
   mCorr.resize(nbRefl);
   for (long i = 0; i < nbRefl; ++i)
   {
      // Of the scattering angle 2 theta.
      const double cos2Theta = std::cos(2 * double(theta(i)));
      // Rate 0 gives A = 1; at theta = pi/6 the cosine is 0.5 and the factor (1 + 0.25) / 2 =
      // 0.625. Rate 1 gives A = 0 and a factor of 1 at any angle.
      mCorr(i) = static_cast<REAL>((1 + a * cos2Theta * cos2Theta) / (1 + a));
   }
   mClockCorrCalc.Click();
}

// ---------------------------------------------------------------------------
PowderSlitApertureCorr::PowderSlitApertureCorr(const ScatteringData& scattData)
    : ScatteringCorr(scattData)
{
}

PowderSlitApertureCorr::~PowderSlitApertureCorr() {}

const std::string& PowderSlitApertureCorr::GetName() const
{
   return SlitApertureName();
}

const std::string& PowderSlitApertureCorr::GetClassName() const
{
   return SlitApertureName();
}

void PowderSlitApertureCorr::CalcCorr() const
{
   // Theta = pi/6 gives 1 / 0.5 = 2.
   CalcCorrFromTheta([](double theta) { return 1 / std::sin(theta); });
}
} // namespace Quilmore
