#ifndef QUILMORE_TESTS_GUI_GUITESTOBJECTS_H
#define QUILMORE_TESTS_GUI_GUITESTOBJECTS_H

// A refinable object with what the generic window shows and what the fields
// edit: two options, a limited length, a periodic angle shown in degrees,
// and a counter.

#include <cmath>
#include <string>

#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinablePar.h"

namespace QuilmoreTest
{
class WindowTestObject : public Quilmore::RefinableObj
{
public:
   explicit WindowTestObject(const std::string& name)
   {
      using namespace Quilmore;
      SetName(name);
      static const std::string optionNames[2] = {"Colour", "Shape"};
      static const std::string colours[3] = {"Red", "Green", "Blue"};
      static const std::string shapes[2] = {"Round", "Square"};
      colour.Init(3, &optionNames[0], colours);
      shape.Init(2, &optionNames[1], shapes);
      AddOption(&colour);
      AddOption(&shape);
      AddPar(RefinablePar("Length", &length, 1, 10, gpRefParTypeQuilmore));
      AddPar(RefinablePar("Angle", &angle, 0, 2 * M_PI, gpRefParTypeQuilmore,
                          REFPAR_DERIV_STEP_ABSOLUTE, false, false, true, true, 180 / M_PI,
                          2 * M_PI));
   }
   // The window shows the options, members of this class.
   ~WindowTestObject() override { WXDelete(); }
   const std::string& GetClassName() const override
   {
      static const std::string className("WindowTestObject");
      return className;
   }
   Quilmore::RefinablePar& LengthPar() { return GetPar(&length); }
   Quilmore::RefinablePar& AnglePar() { return GetPar(&angle); }

   Quilmore::REAL length = 2.5;
   Quilmore::REAL angle = 0;
   long count = 7;
   Quilmore::RefObjOpt colour;
   Quilmore::RefObjOpt shape;
};
} // namespace QuilmoreTest

#endif
