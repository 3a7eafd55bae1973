/*
 * Turns a list of (2theta, intensity) points into a background value for each point of the parent
 * pattern's grid. Points enter through ImportUserBackground or SetInterpPoints, which sort and
 * check them before ReplacePoints changes the object, so refused input leaves the old points in
 * place. ReplacePoints also makes one refinable parameter per intensity and clicks
 * mClockBackgroundPoint. CalcPowderPattern compares that clock and the parent's grid clock with
 * its own, then lets CalcLinear or CalcSpline fill mPowderPatternCalc. A parent has to be set
 * before anything is calculated.
 */
#include "diffraction/PowderPatternBackground.h"

#include <fstream>
#include <vector>

#include "diffraction/PowderDataReader.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/ScatteringData.h" // gpRefParTypeBackground
#include "foundations/CubicSpline.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// Degrees to radians as the background points have always been converted.
constexpr REAL kDegreeToRadian = 0.017453292f;
constexpr REAL kRadianToDegree = 57.29578f;
// Tested before a pair is stored: exactly this many points are accepted, and the next complete
// pair is refused.
constexpr long kMaxNbPoint = 10000000;

// The order that sorts the 2theta values; false, with the value in
// repeated, when one of them is given twice.
bool SortWithoutRepeat(const QuilVector<REAL>& twoTheta, QuilVector<long>& order, REAL& repeated)
{
   // SortedIndices reads element 0 even of an empty vector.
   order.resize(0);
   if (twoTheta.elementCount() == 0) return true;
   order = SortedIndices(twoTheta);
   // Sorting puts equal values next to each other, so one pass over neighbours finds a repeat. The
   // test is made in REAL radians: two values in degrees that round to the same radian value count
   // as repeated.
   for (long i = 1; i < twoTheta.elementCount(); ++i)
      if (twoTheta(order(i)) == twoTheta(order(i - 1)))
      {
         repeated = twoTheta(order(i));
         return false;
      }
   return true;
}

std::string GivenTwiceText(REAL repeatedRadians)
{
   DebugMessageStream text;
   text << "2theta " << repeatedRadians * kRadianToDegree
        << " (degrees) is given twice: a background has one intensity per 2theta";
   return text.str();
}

// The straight line through (xa, ya) and (xb, yb), at t.
inline double OnLine(double xa, double ya, double xb, double yb, double t)
{
   // Each intensity is weighted by the distance to the other end. Through (1, 10) and (3, 30), t =
   // 2 gives (10 + 30) / 2 = 20, and t = 4, beyond the end, gives (-10 + 90) / 2 = 40. xa and xb
   // must differ, which the refusal of repeated 2theta values ensures.
   return (ya * (xb - t) + yb * (t - xa)) / (xb - xa);
}
} // namespace

PowderPatternBackground::PowderPatternBackground()
    : mBackgroundType(BACKGROUND_LINEAR), mBackgroundNbPoint(0), mMaxSinThetaOvLambda(10)
{
   DebugMessage(5, "PowderPatternBackground::PowderPatternBackground()");
}

PowderPatternBackground::~PowderPatternBackground()
{
   DebugMessage(5, "PowderPatternBackground::~PowderPatternBackground()");
   WXDelete();
}

const std::string& PowderPatternBackground::GetClassName() const
{
   // Never deleted, so the returned reference stays valid even while static objects are being
   // destroyed.
   static const std::string* const className = new std::string("PowderPatternBackground");
   return *className;
}

QuilPeer* PowderPatternBackground::WXCreate(wxWindow* parent)
{
   return RefinableObj::WXCreate(parent);
}

//------------------------------------------------------------------------------
// Points

void PowderPatternBackground::ImportUserBackground(const std::string& fileName)
{
   DebugMessage(5, "PowderPatternBackground::ImportUserBackground():" << fileName);
   std::ifstream file(fileName.c_str());
   if (!file.is_open() || file.fail())
      throw QuilmoreException(
          "PowderPatternBackground::ImportUserBackground() : Error opening file for input:" +
          fileName);
   ImportUserBackground(file, fileName);
   DebugMessage(5, "PowderPatternBackground::ImportUserBackground():finished");
}

void PowderPatternBackground::ImportUserBackground(std::istream& is, const std::string& sourceName)
{
   const std::string operation = "PowderPatternBackground::ImportUserBackground()";
   PowderDataReader reader(is, operation, sourceName);
   std::vector<REAL> twoTheta;
   std::vector<REAL> intensity;
   std::string word;
   for (;;)
   {
      REAL pointTwoTheta = 0, pointIntensity = 0;
      // Both numbers are read before anything is stored, which keeps the two vectors the same
      // length. From "10 5 20 7 30" come two points, and the lone 30 is dropped.
      if (!reader.TryReadNumber(pointTwoTheta, word)) break;
      if (!reader.TryReadNumber(pointIntensity, word)) break;
      if (static_cast<long>(twoTheta.size()) == kMaxNbPoint)
         reader.Refuse("more than " + std::to_string(kMaxNbPoint) + " background points");
      DebugMessage(3, "Background=" << pointIntensity << " at 2theta=" << pointTwoTheta);
      twoTheta.push_back(pointTwoTheta * kDegreeToRadian);
      intensity.push_back(pointIntensity);
   }
   // Input without a single complete pair gives zero points. That is not an error: the import goes
   // on, and the old points are replaced by none.
   const long nbPoint = static_cast<long>(twoTheta.size());
   QuilVector<REAL> newTwoTheta(nbPoint), newIntensity(nbPoint);
   std::copy(twoTheta.begin(), twoTheta.end(), newTwoTheta.rawData());
   std::copy(intensity.begin(), intensity.end(), newIntensity.rawData());
   QuilVector<long> order;
   REAL repeated = 0;
   if (!SortWithoutRepeat(newTwoTheta, order, repeated)) reader.Refuse(GivenTwiceText(repeated));
   // Set after the last check, so a refused import keeps the old interpolation type along with the
   // old points. No click is needed here because ReplacePoints clicks the clock afterwards.
   mBackgroundType = BACKGROUND_LINEAR;
   ReplacePoints(newTwoTheta, newIntensity, order);
   gInformUser("Imported " + std::to_string(nbPoint) + " background points");
   UpdateDisplay();
}

void PowderPatternBackground::SetInterpPoints(const QuilVector<REAL>& twoTheta,
                                              const QuilVector<REAL>& intensity)
{
   const long nbPoint = twoTheta.elementCount();
   if (intensity.elementCount() != nbPoint)
      throw QuilmoreException("PowderPatternBackground::SetInterpPoints(): " + mName + ": " +
                              std::to_string(nbPoint) + " 2theta values for " +
                              std::to_string(intensity.elementCount()) + " intensities");
   // Unlike an import, this leaves the interpolation type as it is.
   QuilVector<long> order;
   REAL repeated = 0;
   if (!SortWithoutRepeat(twoTheta, order, repeated))
      throw QuilmoreException("PowderPatternBackground::SetInterpPoints(): " + mName + ": " +
                              GivenTwiceText(repeated));
   ReplacePoints(twoTheta, intensity, order);
}

// Expects checked input: equal counts, no repeated 2theta, and an order that names each index
// once. Nothing is tested again here.
void PowderPatternBackground::ReplacePoints(const QuilVector<REAL>& twoTheta,
                                            const QuilVector<REAL>& intensity,
                                            const QuilVector<long>& order)
{
   const long nbPoint = twoTheta.elementCount();
   // The parameters point into the intensity vector: they are made anew
   // together with it.
   ResetParList();
   mBackgroundNbPoint = nbPoint;
   // Both vectors get their final size before any parameter is made, since a later resize could
   // move the storage that the parameters point into.
   mBackgroundInterpPoint2Theta.resize(nbPoint);
   mBackgroundInterpPointIntensity.resize(nbPoint);
   for (long i = 0; i < nbPoint; ++i)
   {
      // For 2theta values 30, 10, 20 the order is 1, 2, 0, so the points are stored as 10, 20, 30.
      // Background_Point_0 is therefore the lowest 2theta, whatever the order of the input.
      mBackgroundInterpPoint2Theta(i) = twoTheta(order(i));
      mBackgroundInterpPointIntensity(i) = intensity(order(i));
   }
   for (long i = 0; i < nbPoint; ++i)
   {
      RefinablePar point(
          "Background_Point_" + std::to_string(i), mBackgroundInterpPointIntensity.rawData() + i, 0,
          1000, gpRefParTypeBackground, REFPAR_DERIV_STEP_RELATIVE, false, true, true, false, 1);
      point.SetDerivStep(0.001f);
      // This is the clock CalcPowderPattern tests. Without it a refined intensity would go
      // unnoticed and the earlier pattern would be kept.
      point.AssignClock(mClockBackgroundPoint);
      AddPar(point);
   }
   // Needed besides the parameters' clock: with zero points the loop above does nothing, yet the
   // calculated pattern is out of date.
   mClockBackgroundPoint.Click();
}

void PowderPatternBackground::SetInterpolationType(BackgroundInterpolationType type)
{
   mBackgroundType = type;
   // The type has no clock of its own and shares that of the points.
   mClockBackgroundPoint.Click();
}

//------------------------------------------------------------------------------
// Component interface

void PowderPatternBackground::SetParentPowderPattern(PowderPattern& parent)
{
   mpParentPowderPattern = &parent;
}

const QuilVector<REAL>& PowderPatternBackground::GetPowderPatternCalc() const
{
   // The reference returned below is to the cached vector, whose contents change at the next
   // recalculation.
   CalcPowderPattern();
   return mPowderPatternCalc;
}

void PowderPatternBackground::CalcPowderPattern() const
{
   const PowderPattern& parent = GetParent("PowderPatternBackground::CalcPowderPattern()");
   // Both comparisons are strict, so equal clocks lead to a recalculation rather than to a
   // possibly old pattern.
   if (mClockPowderPatternCalc > mClockBackgroundPoint &&
       mClockPowderPatternCalc > parent.GetClockPowderPatternPar())
      return;
   DebugMessage(3, "PowderPatternBackground::CalcPowderPattern()");
   const long nbPoint = static_cast<long>(parent.GetNbPoint());
   mPowderPatternCalc.resize(nbPoint);
   // With two points the end slopes would both equal the slope of the single segment and the
   // spline would be that straight line, so CalcLinear handles this case as well as one point or
   // none.
   if (mBackgroundType == BACKGROUND_SPLINE && mBackgroundNbPoint > 2)
      CalcSpline(mPowderPatternCalc.rawData(), nbPoint, parent.Get2ThetaMin(),
                 parent.Get2ThetaStep());
   else
      CalcLinear(mPowderPatternCalc.rawData(), nbPoint, parent.Get2ThetaMin(),
                 parent.Get2ThetaStep());
   // Clicked once the values are complete. An exception on the way leaves the pattern marked as
   // out of date.
   mClockPowderPatternCalc.Click();
   DebugMessage(3, "PowderPatternBackground::CalcPowderPattern():End");
}

void PowderPatternBackground::CalcLinear(REAL* calc, long nbPoint, double twoThetaMin,
                                         double step) const
{
   DebugMessage(2, "PowderPatternBackground::CalcPowderPattern()..Linear");
   const REAL* x = mBackgroundInterpPoint2Theta.rawData();
   const REAL* y = mBackgroundInterpPointIntensity.rawData();
   // No segment exists below two points, and y is not read when there are none.
   if (mBackgroundNbPoint < 2)
   {
      const REAL constant = mBackgroundNbPoint == 1 ? y[0] : 0;
      for (long i = 0; i < nbPoint; ++i)
         calc[i] = constant;
      return;
   }
   // Segment j joins points j-1 and j. It advances as far as each pattern
   // point needs, however dense the points are; the first and the last
   // segment continue beyond the ends.
   long j = 1;
   // j never moves back, so the pass relies on a grid and background points that both increase.
   // With points at 10, 20 and 30, t = 5 uses segment 1 extended downwards, t = 20 moves on to
   // segment 2, and t = 35 stays there and extends it upwards.
   for (long i = 0; i < nbPoint; ++i)
   {
      // Computed from the index instead of by adding up steps, so rounding errors do not
      // accumulate along the grid.
      const double t = twoThetaMin + static_cast<double>(i) * step;
      // A loop, not a single test, because several background points can lie between two grid
      // points. The bound keeps x[j] inside the vector.
      while (j < mBackgroundNbPoint - 1 && t >= x[j])
         ++j;
      calc[i] = static_cast<REAL>(OnLine(x[j - 1], y[j - 1], x[j], y[j], t));
   }
}

void PowderPatternBackground::CalcSpline(REAL* calc, long nbPoint, double twoThetaMin,
                                         double step) const
{
   DebugMessage(2, "PowderPatternBackground::CalcPowderPattern()..Spline");
   const REAL* x = mBackgroundInterpPoint2Theta.rawData();
   const REAL* y = mBackgroundInterpPointIntensity.rawData();
   const long last = mBackgroundNbPoint - 1;
   // End slopes of the end segments: the spline meets the straight
   // continuations beyond the ends with the same slope.
   const REAL firstSlope = (y[1] - y[0]) / (x[1] - x[0]);
   const REAL lastSlope = (y[last] - y[last - 1]) / (x[last] - x[last - 1]);
   // Built anew at each recalculation, since the intensities it passes through may have been
   // refined in between.
   const CubicSpline spline(mBackgroundInterpPoint2Theta, mBackgroundInterpPointIntensity,
                            firstSlope, lastSlope);
   for (long i = 0; i < nbPoint; ++i)
   {
      const double t = twoThetaMin + static_cast<double>(i) * step;
      // The comparisons are strict: a grid point exactly on the first or last background point is
      // taken from the spline.
      if (t < x[0])
         calc[i] = static_cast<REAL>(OnLine(x[0], y[0], x[1], y[1], t));
      else if (t > x[last])
         calc[i] = static_cast<REAL>(OnLine(x[last - 1], y[last - 1], x[last], y[last], t));
      else
         calc[i] = spline(static_cast<REAL>(t));
   }
}

void PowderPatternBackground::GetBraggLimits(const QuilVector<long>*& min,
                                             const QuilVector<long>*& max) const
{
   min = nullptr;
   max = nullptr;
}

void PowderPatternBackground::SetMaxSinThetaOvLambda(REAL max)
{
   // No clock is clicked, so a new limit does not cause a recalculation.
   mMaxSinThetaOvLambda = max;
}

void PowderPatternBackground::Prepare() {}
} // namespace Quilmore
