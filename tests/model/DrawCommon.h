#ifndef QUILMORE_TESTS_MODEL_DRAWCOMMON_H
#define QUILMORE_TESTS_MODEL_DRAWCOMMON_H

// Shared by the drawing tests: an independent orthonormalisation of the cell
// (double precision, textbook formula) to say where things must appear, and
// small builders.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/RefObjOpt.h"
#include "support/GLContext.h"

namespace QuilmoreTest
{
// Fractions to A with a along x and b in the x-y plane:
//    x = a u + b cos(gamma) v + c cos(beta) w
//    y =       b sin(gamma) v + c (cos(alpha) - cos(beta) cos(gamma)) / sin(gamma) w
//    z =                        V / (a b sin(gamma)) w
// (V the cell volume).
struct CellFrame
{
   double m[3][3];
   CellFrame(double a, double b, double c, double alphaDegrees, double betaDegrees,
             double gammaDegrees)
   {
      const double d = M_PI / 180;
      const double ca = std::cos(alphaDegrees * d), cb = std::cos(betaDegrees * d),
                   cg = std::cos(gammaDegrees * d), sg = std::sin(gammaDegrees * d);
      const double volume =
          a * b * c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
      m[0][0] = a, m[0][1] = b * cg, m[0][2] = c * cb;
      m[1][0] = 0, m[1][1] = b * sg, m[1][2] = c * (ca - cb * cg) / sg;
      m[2][0] = 0, m[2][1] = 0, m[2][2] = volume / (a * b * sg);
   }
   GLVec3 Orth(double u, double v, double w) const
   {
      return {m[0][0] * u + m[0][1] * v + m[0][2] * w, m[1][1] * v + m[1][2] * w, m[2][2] * w};
   }
   GLVec3 Orth(const GLVec3& f) const { return Orth(f.x, f.y, f.z); }
};

// A crystal whose cell is given in A and degrees.
inline std::unique_ptr<Quilmore::Crystal> NewDrawCrystal(double a, double b, double c, double alpha,
                                                         double beta, double gamma,
                                                         const std::string& spaceGroup)
{
   const double d = M_PI / 180;
   return std::make_unique<Quilmore::Crystal>(
       Quilmore::REAL(a), Quilmore::REAL(b), Quilmore::REAL(c), Quilmore::REAL(alpha * d),
       Quilmore::REAL(beta * d), Quilmore::REAL(gamma * d), spaceGroup);
}

// A power of the crystal with a colour of its own (none of the tests' atom
// colours is the bonds' grey).
inline Quilmore::ScatteringPowerAtom* AddColouredPower(Quilmore::Crystal& crystal,
                                                       const std::string& symbol, double red,
                                                       double green, double blue)
{
   auto* power = new Quilmore::ScatteringPowerAtom(symbol, symbol);
   power->SetColourRGB(Quilmore::REAL(red), Quilmore::REAL(green), Quilmore::REAL(blue));
   crystal.AddScatteringPower(power);
   return power;
}

inline void SetDisplayEnantiomer(Quilmore::Crystal& crystal, bool mirrored)
{
   crystal.GetOptionRegistry().GetObj("Display Enantiomer").SetChoice(mirrored ? 1 : 0);
}

inline bool Near(const GLVec3& a, const GLVec3& b, double tolerance = 2e-3)
{
   return Distance(a, b) < tolerance;
}

// The centres of the spheres, for comparisons that ignore order.
inline std::vector<GLVec3> CentresOf(const std::vector<SeenSphere>& spheres)
{
   std::vector<GLVec3> centres;
   for (const SeenSphere& sphere : spheres)
      centres.push_back(sphere.centre);
   return centres;
}

// Every point of `expected` is matched by exactly one of `seen`.
inline std::string CompareAsSets(std::vector<GLVec3> seen, const std::vector<GLVec3>& expected,
                                 double tolerance = 2e-3)
{
   if (seen.size() != expected.size())
      return "seen " + std::to_string(seen.size()) + " points, expected " +
             std::to_string(expected.size());
   for (const GLVec3& point : expected)
   {
      size_t match = 0;
      while (match < seen.size() && !Near(seen[match], point, tolerance))
         ++match;
      if (match == seen.size())
         return "no point seen at (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                ", " + std::to_string(point.z) + ")";
      seen.erase(seen.begin() + long(match));
   }
   return "";
}

inline GLVec3 MirroredInX(const GLVec3& p)
{
   return {-p.x, p.y, p.z};
}
} // namespace QuilmoreTest

#endif
