#ifndef QUILMORE_MODEL_SCATTERER_H
#define QUILMORE_MODEL_SCATTERER_H

#include <ostream>
#include <string>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "model/ScatteringComponentList.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class Crystal;

// The abstract base of everything a crystal contains that scatters (atoms,
// Z-matrix molecules, polyhedra): a position in fractions of the cell, an
// occupancy, a display colour, the owning crystal and two change clocks.
// The crystal collects the scatterers' component lists for the structure
// factors. The most-derived class constructs the RefinableObj part.
class Scatterer : virtual public RefinableObj
{
public:
   Scatterer();
   // Position, occupancy, colour name, crystal and name of old; new clocks;
   // no parameters (the concrete class makes them).
   Scatterer(const Scatterer& old);
   Scatterer& operator=(const Scatterer&) = delete;
   ~Scatterer() override;

   // A new scatterer of the same class, owned by the caller.
   virtual Scatterer* CreateCopy() const = 0;
   const std::string& GetClassName() const override;
   virtual long GetNbComponent() const = 0;
   // The components, brought up to date with the position and occupancy.
   virtual const ScatteringComponentList& GetScatteringComponentList() const = 0;
   virtual std::string GetComponentName(long i) const = 0;

   REAL GetX() const { return mXYZ(0); }
   REAL GetY() const { return mXYZ(1); }
   REAL GetZ() const { return mXYZ(2); }
   REAL GetOccupancy() const { return mOccupancy; }
   // Through the coordinate's parameter (MutateTo: a fixed parameter or an
   // equal value changes nothing). A scatterer without that parameter throws
   // QuilmoreException.
   virtual void SetX(REAL x);
   virtual void SetY(REAL y);
   virtual void SetZ(REAL z);
   // Clicks the scatterer clock and stores the value as it is (no limits).
   virtual void SetOccupancy(REAL occupancy);

   void Print() const override = 0;
   virtual const std::string& GetColour() const { return mColourName; }
   virtual const REAL* GetColourRGB() const { return mColourRGB; }
   // The scatterer as POV-Ray scene text.
   virtual std::ostream& POVRayDescription(std::ostream& os, bool onlyIndependentAtoms) const = 0;
   // OpenGL drawing into the crystal's display list being recorded; the
   // limits are fractional coordinates.
   virtual void GLInitDisplayList(bool onlyIndependentAtoms, REAL xMin, REAL xMax, REAL yMin,
                                  REAL yMax, REAL zMin, REAL zMax,
                                  bool displayEnantiomer) const = 0;
   virtual void InitRefParList() = 0;
   // The colour from the colour name (white and a console line for a name
   // the colour table lacks).
   virtual void InitRGBColour();

   Crystal* GetCrystal() const { return mpCryst; }
   void SetCrystal(Crystal* crystal) { mpCryst = crystal; }
   const RefinableObjClock& GetClockScatterer() const { return mClockScatterer; }

protected:
   // Throws QuilmoreException naming the operation when the scatterer has no
   // parameter for the coordinate, else MutateTo.
   void SetCoordinate(REAL* coordinate, REAL value, const char* operation);
   // Adds the parameters "x", "y", "z" of the position: periodic over one
   // cell, not limited, on the scatterer clock.
   void AddTranslationParameters();

   QuilVector<REAL> mXYZ; // fractions of the cell
   REAL mOccupancy;
   std::string mColourName;
   REAL mColourRGB[3];
   // Clicked when the position, occupancy or another parameter changes.
   mutable RefinableObjClock mClockScatterer;
   // Clicked each time the component list is refreshed.
   mutable RefinableObjClock mClockScattCompList;
   Crystal* mpCryst; // not owned
};

// Every scatterer alive ("Global Scatterer Registry"), made at first use.
ObjRegistry<Scatterer>& GetScattererRegistry();
extern ObjRegistry<Scatterer>& gScattererRegistry;

// Parameter types of the scatterers.
extern RefParType* const gpRefParTypeScatterer;
extern RefParType* const gpRefParTypeTranslation;
extern RefParType* const gpRefParTypeTranslationAlongX;
extern RefParType* const gpRefParTypeTranslationAlongY;
extern RefParType* const gpRefParTypeTranslationAlongZ;
extern RefParType* const gpRefParTypeOrientation;
extern RefParType* const gpRefParTypeConformation;
extern RefParType* const gpRefParTypeBondLengths;
extern RefParType* const gpRefParTypeBondAngles;
extern RefParType* const gpRefParTypeDihedralAngles;
extern RefParType* const gpRefParTypeOrthXCoordinates;
extern RefParType* const gpRefParTypeOrthYCoordinates;
extern RefParType* const gpRefParTypeOrthZCoordinates;
extern RefParType* const gpRefParTypeOccupancy;
} // namespace Quilmore

#endif
