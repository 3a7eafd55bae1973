#ifndef QUILMORE_DIFFRACTION_POWDERPATTERNBACKGROUND_H
#define QUILMORE_DIFFRACTION_POWDERPATTERNBACKGROUND_H

#include <iosfwd>
#include <string>

#include "diffraction/PowderPatternComponent.h"
#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
// How a background passes between its points.
enum BackgroundInterpolationType
{
   BACKGROUND_LINEAR = 0,
   BACKGROUND_SPLINE = 1
};

// A background given as points (2theta, intensity) and interpolated onto the
// parent pattern's grid: straight segments, or a cubic spline through the
// points. Beyond the first and the last point both continue the end
// segment's straight line. One point gives a constant, none gives 0. The
// background is never scaled.
//
// Each point's intensity is the refinable parameter "Background_Point_" k
// (fixed after an import). The pattern's 2theta corrections do not apply:
// the background is a function of the nominal 2theta of each point.
class PowderPatternBackground : public PowderPatternComponent
{
public:
   PowderPatternBackground();
   ~PowderPatternBackground() override;
   const std::string& GetClassName() const override;

   // Pairs 2theta (degrees), intensity, separated by any white space, up to
   // the first word that is not a number or the end of the file (a last 2theta
   // without its intensity is not counted). The points are sorted by
   // 2theta; a 2theta given twice, or a file that cannot be opened, is
   // refused with QuilmoreException and the background keeps its points.
   void ImportUserBackground(const std::string& fileName);
   // The same from a stream; sourceName names it in messages.
   void ImportUserBackground(std::istream& is, const std::string& sourceName);
   // New points, 2theta in radians (sorted here) and intensities of the same
   // count; their parameters are made anew, all fixed. A count mismatch or a
   // 2theta given twice is refused and the points stay.
   void SetInterpPoints(const QuilVector<REAL>& twoTheta, const QuilVector<REAL>& intensity);
   long GetNbInterpPoint() const { return mBackgroundNbPoint; }
   const QuilVector<REAL>& GetInterpPoint2Theta() const { return mBackgroundInterpPoint2Theta; }
   const QuilVector<REAL>& GetInterpPointIntensity() const
   {
      return mBackgroundInterpPointIntensity;
   }
   BackgroundInterpolationType GetInterpolationType() const { return mBackgroundType; }
   // The next computation follows the new type.
   void SetInterpolationType(BackgroundInterpolationType type);
   const RefinableObjClock& GetClockBackgroundPoint() const { return mClockBackgroundPoint; }

   void SetParentPowderPattern(PowderPattern& parent) override;
   const QuilVector<REAL>& GetPowderPatternCalc() const override;
   // Recomputed when the points or the parent's grid changed. A background
   // that belongs to no pattern throws QuilmoreException.
   void CalcPowderPattern() const override;
   // No reflections: two null pointers.
   void GetBraggLimits(const QuilVector<long>*& min, const QuilVector<long>*& max) const override;
   void SetMaxSinThetaOvLambda(REAL max) override;
   // Nothing to prepare.
   void Prepare() override;
   // The background's window, through the peer factory.
   QuilPeer* WXCreate(wxWindow* parent) override;
   // The "PowderPatternBackground" element of the object file
   // (persistence/PowderPatternBackgroundXML.cpp): name, interpolation and
   // the rows 2theta (degrees), intensity, refined flag. A row that cannot
   // be read, or a 2theta given twice, raises QuilmoreException and the
   // background keeps its points.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

private:
   // The points in the given order, and their parameters.
   void ReplacePoints(const QuilVector<REAL>& twoTheta, const QuilVector<REAL>& intensity,
                      const QuilVector<long>& order);
   void CalcLinear(REAL* calc, long nbPoint, double twoThetaMin, double step) const;
   void CalcSpline(REAL* calc, long nbPoint, double twoThetaMin, double step) const;

   BackgroundInterpolationType mBackgroundType;
   long mBackgroundNbPoint;
   QuilVector<REAL> mBackgroundInterpPoint2Theta;    // radians, increasing
   QuilVector<REAL> mBackgroundInterpPointIntensity; // the parameters point into it
   RefinableObjClock mClockBackgroundPoint;
   REAL mMaxSinThetaOvLambda; // 1/Angstrom; the background does not depend on it
};
} // namespace Quilmore

#endif
