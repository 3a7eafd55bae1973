#include "model/Scatterer.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/ColourTable.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// Defined in this order so that each parent exists before its children.
RefParType gRefParTypeScatterer(gpRefParTypeQuilmore, "Scatterer");
RefParType gRefParTypeTranslation(&gRefParTypeScatterer, "Translation");
RefParType gRefParTypeTranslationAlongX(&gRefParTypeTranslation, "Translation along X");
RefParType gRefParTypeTranslationAlongY(&gRefParTypeTranslation, "Translation along Y");
RefParType gRefParTypeTranslationAlongZ(&gRefParTypeTranslation, "Translation along Z");
RefParType gRefParTypeOrientation(&gRefParTypeScatterer, "Orientation");
RefParType gRefParTypeConformation(&gRefParTypeScatterer, "Conformation");
RefParType gRefParTypeBondLengths(&gRefParTypeConformation, "BondLengths");
RefParType gRefParTypeBondAngles(&gRefParTypeConformation, "Bond Angles");
// The trailing blank is part of the name.
RefParType gRefParTypeDihedralAngles(&gRefParTypeConformation, "Dihedral Angles ");
RefParType gRefParTypeOrthXCoordinates(&gRefParTypeScatterer, "Orth. X coordinates");
RefParType gRefParTypeOrthYCoordinates(&gRefParTypeScatterer, "Orth. Y coordinates");
RefParType gRefParTypeOrthZCoordinates(&gRefParTypeScatterer, "Orth. Z coordinates");
RefParType gRefParTypeOccupancy(&gRefParTypeScatterer, "Occupancy");
} // namespace

// Constant-initialised addresses: valid for other modules' start-up code.
extern RefParType* const gpRefParTypeScatterer = &gRefParTypeScatterer;
extern RefParType* const gpRefParTypeTranslation = &gRefParTypeTranslation;
extern RefParType* const gpRefParTypeTranslationAlongX = &gRefParTypeTranslationAlongX;
extern RefParType* const gpRefParTypeTranslationAlongY = &gRefParTypeTranslationAlongY;
extern RefParType* const gpRefParTypeTranslationAlongZ = &gRefParTypeTranslationAlongZ;
extern RefParType* const gpRefParTypeOrientation = &gRefParTypeOrientation;
extern RefParType* const gpRefParTypeConformation = &gRefParTypeConformation;
extern RefParType* const gpRefParTypeBondLengths = &gRefParTypeBondLengths;
extern RefParType* const gpRefParTypeBondAngles = &gRefParTypeBondAngles;
extern RefParType* const gpRefParTypeDihedralAngles = &gRefParTypeDihedralAngles;
extern RefParType* const gpRefParTypeOrthXCoordinates = &gRefParTypeOrthXCoordinates;
extern RefParType* const gpRefParTypeOrthYCoordinates = &gRefParTypeOrthYCoordinates;
extern RefParType* const gpRefParTypeOrthZCoordinates = &gRefParTypeOrthZCoordinates;
extern RefParType* const gpRefParTypeOccupancy = &gRefParTypeOccupancy;

ObjRegistry<Scatterer>& GetScattererRegistry()
{
   // Never destroyed: scatterers that die late in the process still leave it.
   static ObjRegistry<Scatterer>* const registry =
       new ObjRegistry<Scatterer>("Global Scatterer Registry");
   return *registry;
}

ObjRegistry<Scatterer>& gScattererRegistry = GetScattererRegistry();

Scatterer::Scatterer()
    : mXYZ(3), mOccupancy(1.0), mColourName("White"), mColourRGB{1, 1, 1}, mpCryst(nullptr)
{
   DebugMessage(5, "Scatterer::Scatterer()");
   mXYZ = 0;
   Scatterer::InitRGBColour();
   GetScattererRegistry().Register(*this);
}

Scatterer::Scatterer(const Scatterer& old)
    : RefinableObj(), mXYZ(old.mXYZ), mOccupancy(old.mOccupancy),
      mColourName(old.mColourName), mColourRGB{1, 1, 1}, mpCryst(old.mpCryst)
{
   DebugMessage(5, "Scatterer::Scatterer(&old)");
   mName = old.GetName();
   Scatterer::InitRGBColour();
   GetScattererRegistry().Register(*this);
}

Scatterer::~Scatterer()
{
   DebugMessage(5, "Scatterer::~Scatterer():(" << mName << ")");
   // The window shows the position and occupancy, which die before the base.
   WXDelete();
   GetScattererRegistry().DeRegister(*this);
}

const std::string& Scatterer::GetClassName() const
{
   static const std::string* const className = new std::string("Scatterer");
   return *className;
}

void Scatterer::SetCoordinate(REAL* coordinate, REAL value, const char* operation)
{
   if (FindPar(coordinate) < 0)
      throw QuilmoreException(std::string("Scatterer::") + operation + ": " + GetName() +
                              " has no parameter for this coordinate");
   GetPar(coordinate).MutateTo(value);
}

void Scatterer::AddTranslationParameters()
{
   const char* const names[3] = {"x", "y", "z"};
   RefParType* const types[3] = {gpRefParTypeTranslationAlongX, gpRefParTypeTranslationAlongY,
                                 gpRefParTypeTranslationAlongZ};
   for (int i = 0; i < 3; ++i)
   {
      RefinablePar coordinate(names[i], mXYZ.rawData() + i, 0., 1., types[i],
                              REFPAR_DERIV_STEP_ABSOLUTE, false, false, true, true, 1., 1.);
      coordinate.AssignClock(mClockScatterer);
      AddPar(coordinate);
   }
}

void Scatterer::SetX(REAL x)
{
   SetCoordinate(mXYZ.rawData() + 0, x, "SetX()");
}
void Scatterer::SetY(REAL y)
{
   SetCoordinate(mXYZ.rawData() + 1, y, "SetY()");
}
void Scatterer::SetZ(REAL z)
{
   SetCoordinate(mXYZ.rawData() + 2, z, "SetZ()");
}

void Scatterer::SetOccupancy(REAL occupancy)
{
   mClockScatterer.Click();
   mOccupancy = occupancy;
}

void Scatterer::InitRGBColour()
{
   DebugMessage(2, "Scatterer::InitRGBColour()");
   InitRGBColourFromTable(mColourName, mColourRGB, "scaterrer", GetName());
}
} // namespace Quilmore
