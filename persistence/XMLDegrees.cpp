/*
 * Converts angles between radians held as REAL and degrees written as text, in two ways that round
 * at different points. Each writer gives the matching reader to ShortestXMLNumberText as the test
 * of a candidate text, so a change to a reader's arithmetic also changes what its writer puts out.
 * The background pair multiplies in REAL and so needs a fallback for radians that no text reaches.
 */
#include "persistence/XMLDegrees.h"

#include <cmath>
#include <limits>

#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The background's conversion, a REAL.
constexpr REAL kBackgroundRadiansPerDegree = 0.017453292f;

bool IsFiniteReal(const double value)
{
   // A NaN fails this comparison as well, so it counts as not finite.
   return std::fabs(value) <= static_cast<double>(std::numeric_limits<REAL>::max());
}
} // namespace

bool RadiansFromXMLDegrees(const char* first, const char* last, REAL& radians)
{
   double degrees = 0;
   if (!ParseXMLNumber(first, last, degrees)) return false;
   const double value = degrees * kRadiansPerDegree;
   // Tested before the cast, because a double beyond the range of REAL has no defined conversion
   // to it. On failure radians keeps its old value.
   if (!IsFiniteReal(value)) return false;
   radians = static_cast<REAL>(value);
   return true;
}

bool RadiansFromXMLDegrees(const std::string& text, REAL& radians)
{
   return RadiansFromXMLDegrees(text.data(), text.data() + text.size(), radians);
}

std::string XMLDegreesText(const REAL radians)
{
   // Every REAL is reached: 17 digits of radians / (pi/180) read back to it.
   return ShortestXMLNumberText(static_cast<double>(radians) / kRadiansPerDegree,
                                [radians](const std::string& text)
                                {
                                   REAL readBack = 0;
                                   return RadiansFromXMLDegrees(text, readBack) &&
                                          readBack == radians;
                                });
}

bool RadiansFromXMLBackgroundDegrees(const char* first, const char* last, REAL& radians)
{
   REAL degrees = 0;
   if (!ParseXMLNumber(first, last, degrees)) return false;
   radians = degrees * kBackgroundRadiansPerDegree;
   return true;
}

std::string XMLBackgroundDegreesText(const REAL radians)
{
   const auto readsBackTo = [](const REAL target)
   {
      // The target is captured by value, since the returned test outlives this call.
      return [target](const std::string& text)
      {
         REAL readBack = 0;
         return RadiansFromXMLBackgroundDegrees(text.data(), text.data() + text.size(), readBack) &&
                readBack == target;
      };
   };
   const double estimate = static_cast<double>(radians) / kBackgroundRadiansPerDegree;
   const std::string text = ShortestXMLNumberText(estimate, readsBackTo(radians));
   // The search may end without a text that passes, so its result is tested once more.
   if (readsBackTo(radians)(text)) return text;
   // No REAL in degrees reaches radians: the neighbour whose product comes
   // nearest (one unit in the last place away).
   REAL nearest = radians;
   double nearestDistance = std::numeric_limits<double>::infinity();
   REAL degrees = static_cast<REAL>(estimate);
   // Two steps down, then five candidates going up: the estimate's neighbours at -2, -1, 0, +1 and
   // +2 units in the last place.
   for (int step = 0; step < 2; ++step)
      degrees = std::nextafter(degrees, -std::numeric_limits<REAL>::infinity());
   for (int k = 0; k < 5; ++k)
   {
      const REAL product = degrees * kBackgroundRadiansPerDegree;
      const double distance = std::fabs(static_cast<double>(product) - radians);
      if (distance < nearestDistance)
      {
         nearest = product;
         nearestDistance = distance;
      }
      degrees = std::nextafter(degrees, std::numeric_limits<REAL>::infinity());
   }
   // The search now aims at nearest, itself a product of a REAL in degrees, because no text reads
   // back to radians.
   return ShortestXMLNumberText(static_cast<double>(nearest) / kBackgroundRadiansPerDegree,
                                readsBackTo(nearest));
}
} // namespace Quilmore
