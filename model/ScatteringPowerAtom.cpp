/*
 * Builds the scattering power of one element or ion from the atomic data tables: form factor
 * coefficients, neutron scattering length, radius, atomic number and display colour. The
 * constructor taking a symbol checks the tables, then runs the default constructor, which
 * registers the power and makes its Biso parameter, and lastly Init, which fills in the data.
 * Calling Init again changes the element while registration, global index and parameter stay. A
 * missing neutron length is only recorded there; the neutron forward factor throws when asked for.
 */
#include "model/ScatteringPowerAtom.h"

#include <cmath>
#include <cstring>

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "refinable/RefinablePar.h"
#include "spacegroup/AtomicData.h"

namespace Quilmore
{
namespace
{
// Display colour by atomic number; every other Z gives "White".
const char* ColourNameOfAtomicNumber(long z)
{
   struct ZColour
   {
      long z;
      const char* colour;
   };
   static const ZColour colours[] = {{6, "Gray50"},          {7, "DarkGreen"}, {8, "Red"},
                                     {16, "Yellow"},         {17, "SeaGreen"}, {24, "Gray20"},
                                     {25, "MediumWood"},     {26, "Orange"},   {27, "Pink"},
                                     {28, "Green"},          {29, "Copper"},   {30, "Gray80"},
                                     {34, "Flesh"},          {47, "Silver"},   {53, "OrangeRed"},
                                     {60, "CornflowerBlue"}, {68, "SkyBlue"},  {73, "Blue"},
                                     {77, "ForestGreen"},    {79, "Gold"},     {80, "VioletRed"}};
   // Z = 26 finds "Orange"; Z = 11 has no entry and falls through to "White". A name added here
   // has to be in the colour table too, or InitRGBColour falls back to white.
   for (const ZColour& entry : colours)
      if (entry.z == z) return entry.colour;
   return "White";
}

[[noreturn]] void ThrowMissingData(const std::string& symbol, const char* what)
{
   throw QuilmoreException("ScatteringPowerAtom::Init(): no " + std::string(what) +
                           " for the symbol \"" + symbol + "\"");
}

// The neutron row is keyed on the element alone; a row of another element
// (the prefix rule gives "Np" the row "N") is no data for this symbol.
const AtomDataNeutronRow* FindNeutronRowOfElement(const std::string& symbol)
{
   const AtomDataNeutronRow* neutron = AtomDataFindNeutron(symbol.c_str(), 0);
   const AtomDataElementRow* element = AtomDataFindElement(symbol.c_str(), 0);
   // For "Np" the two lookups give "N" and "Np", so the answer is null. The null tests have to
   // come first, as strcmp reads both labels.
   if (neutron == nullptr || element == nullptr ||
       std::strcmp(neutron->label, element->symbol) != 0)
      return nullptr;
   return neutron;
}

// The 5-Gaussian row of the symbol, or null. An ion of an element without a
// fit ("Es3+") reaches the element's all-zero row by the prefix rule, which
// only refuses such a row on an exact match: a row without a single
// electron at s = 0 is no data either.
const AtomDataGauss5Row* FindGauss5RowWithData(const std::string& symbol)
{
   const AtomDataGauss5Row* row = AtomDataFindGauss5(symbol.c_str(), 0);
   if (row == nullptr || AtomDataGauss5Value(*row, 0.f) == 0.f) return nullptr;
   return row;
}

// Every row Init needs, or the exception naming the first one missing. The
// neutron row is not needed: only the neutron factors refuse a power
// without one.
void CheckAtomicDataOf(const std::string& symbol)
{
   if (AtomDataFindElement(symbol.c_str(), 0) == nullptr) ThrowMissingData(symbol, "element");
   if (FindGauss5RowWithData(symbol) == nullptr)
      ThrowMissingData(symbol, "X-ray form factor (5-Gaussian) coefficients");
   if (AtomDataFindRadius(symbol.c_str(), 0) == nullptr) ThrowMissingData(symbol, "radius");
}

QuilMatrix<REAL> OneByOne(REAL value)
{
   QuilMatrix<REAL> matrix(1, 1);
   matrix(0, 0) = value;
   return matrix;
}
} // namespace

// Leaves a power without data: coefficients and radius are 0 and the neutron flag is false until
// Init. The base constructor runs first, so if it refuses the power, the atom registry is not
// touched. InitRefParList called from here is this class's own version, even while a derived
// object is being built.
ScatteringPowerAtom::ScatteringPowerAtom()
    : mAtomicNumber(0), mScattAi(5), mScattBi(5), mScattC(0), mNeutronScattLengthReal(0),
      mNeutronScattLengthImag(0), mHasNeutronScattLength(false), mRadius(0)
{
   DebugMessage(5, "ScatteringPowerAtom::ScatteringPowerAtom():" << mName);
   mScattAi = 0;
   mScattBi = 0;
   GetScatteringPowerAtomRegistry().Register(*this);
   InitRefParList();
}

// The symbol is checked before any part of the power is built: a refused
// symbol must not use up one of the powers' global indices.
ScatteringPowerAtom::ScatteringPowerAtom(const std::string& name, const std::string& symbol,
                                         REAL bIso)
    : ScatteringPowerAtom(CheckSymbol(symbol))
{
   DebugMessage(5, "ScatteringPowerAtom::ScatteringPowerAtom(n,s,B):" << name);
   // The delegated constructor has completed, so if Init throws, the destructor still runs and
   // takes the power out of both registries.
   Init(name, symbol, bIso);
}

// The tag holds nothing. Making it as the argument is what forces CheckSymbol to run before the
// base classes are built.
ScatteringPowerAtom::ScatteringPowerAtom(SymbolWithData) : ScatteringPowerAtom() {}

ScatteringPowerAtom::SymbolWithData ScatteringPowerAtom::CheckSymbol(const std::string& symbol)
{
   CheckAtomicDataOf(symbol);
   return SymbolWithData();
}

ScatteringPowerAtom::~ScatteringPowerAtom()
{
   DebugMessage(5, "ScatteringPowerAtom::~ScatteringPowerAtom():" << mName);
   GetScatteringPowerAtomRegistry().DeRegister(*this);
}

const std::string& ScatteringPowerAtom::GetClassName() const
{
   static const std::string* const className = new std::string("ScatteringPowerAtom");
   return *className;
}

void ScatteringPowerAtom::Init(const std::string& name, const std::string& symbol, REAL bIso)
{
   DebugMessage(4, "ScatteringPowerAtom::Init(n,s,b)" << mName << ":" << GetGlobalIndex());
   // Checked before anything is changed, so a refused symbol leaves an existing power with its old
   // data, and the element and radius lookups below need no null test.
   CheckAtomicDataOf(symbol);
   ScatteringPower::Init();
   SetName(name);
   // The two loaders below read mSymbol, so it has to be set first; they also click the clock,
   // which covers the direct write to mBiso.
   mSymbol = symbol;
   mBiso = bIso;
   mIsIsotropic = true;
   InitAtScattCoeffsWK95();
   InitAtNeutronScattCoeffs();
   mAtomicNumber = AtomDataFindElement(mSymbol.c_str(), 0)->atomicNumber;
   mRadius = AtomDataFindRadius(mSymbol.c_str(), 0)->radius;
   DebugMessage(4, "ScatteringPowerAtom::Init():/Name=" << mName << " /Symbol=" << mSymbol
                                                        << " /Atomic Number=" << mAtomicNumber);
   // Powers of the same element share this kind index whatever their names or Biso. For Z = 26 it
   // is 26 and the colour name is "Orange", which must be set before InitRGBColour looks it up.
   mDynPopCorrIndex = mAtomicNumber;
   mColourName = ColourNameOfAtomicNumber(mAtomicNumber);
   InitRGBColour();
   DebugMessage(3, "ScatteringPowerAtom::Init(n,s,b):End");
}

// Throws before the clock is clicked or a coefficient overwritten, so the earlier set stays whole.
void ScatteringPowerAtom::InitAtScattCoeffsWK95()
{
   DebugMessage(3, "ScatteringPowerAtom::InitAtScattCoeffsWK95():" << mName);
   const AtomDataGauss5Row* row = FindGauss5RowWithData(mSymbol);
   if (row == nullptr) ThrowMissingData(mSymbol, "X-ray form factor (5-Gaussian) coefficients");
   mClock.Click();
   DebugMessage(2, "ScatteringPowerAtom::InitAtScattCoeffsWK95():1");
   for (long i = 0; i < 5; ++i)
   {
      mScattAi(i) = row->a[i];
      mScattBi(i) = row->b[i];
   }
   mScattC = row->c;
   DebugMessage(2, "ScatteringPowerAtom::InitAtScattCoeffsWK95():End");
}

// All three members are written even without a row, so that no length of an earlier element
// survives a change of symbol. The zeros do not mark the gap: the flag is what
// CheckNeutronScatteringLength tests.
void ScatteringPowerAtom::InitAtNeutronScattCoeffs()
{
   DebugMessage(3, "ScatteringPowerAtom::InitAtNeutronScattCoeffs():" << mName);
   const AtomDataNeutronRow* row = FindNeutronRowOfElement(mSymbol);
   mClock.Click();
   mHasNeutronScattLength = row != nullptr;
   mNeutronScattLengthReal = row != nullptr ? row->bReal : 0;
   mNeutronScattLengthImag = row != nullptr ? row->bImag : 0;
   DebugMessage(3, "ScatteringPowerAtom::InitAtNeutronScattCoeffs():End");
}

REAL ScatteringPowerAtom::GetForwardScatteringFactor(RadiationType type) const
{
   REAL factor = 0;
   switch (type)
   {
   case RADIATION_NEUTRON:
      CheckNeutronScatteringLength("GetForwardScatteringFactor");
      factor = mNeutronScattLengthReal;
      break;
   case RADIATION_XRAY:
      // The form factor at s = 0, constant term included.
      factor = mScattC;
      // Each exponential is 1 at s = 0, which leaves the sum of the a: with a = 2, 1, 1, 1, 0.5
      // and c = 0.5 the factor is 6.
      for (long i = 0; i < 5; ++i)
         factor += mScattAi(i);
      break;
   default:
      throw QuilmoreException("ScatteringPowerAtom::GetForwardScatteringFactor(data): Scattering "
                              "factors not implemented for electrons yet !!!:");
   }
   DebugMessage(3, "ScatteringPower::GetScatteringFactor(&data):End");
   return factor;
}

void ScatteringPowerAtom::CheckNeutronScatteringLength(const char* operation) const
{
   if (mHasNeutronScattLength) return;
   const AtomDataElementRow* element = AtomDataFindElement(mSymbol.c_str(), 0);
   throw QuilmoreException("ScatteringPowerAtom::" + std::string(operation) + "(): " + mName +
                           ": the element " + (element != nullptr ? element->symbol : mSymbol) +
                           " has no neutron scattering length in the tables");
}

// GetResonantTerms delivers both terms in one call; this keeps the first and
// GetResonantScattFactImag the second. The unnamed component argument has no effect.
QuilMatrix<REAL> ScatteringPowerAtom::GetResonantScattFactReal(const ScatteringData& data,
                                                               int) const
{
   DebugMessage(3, "ScatteringPower::GetResonantScattFactReal(&data):" << mName);
   REAL fPrime, fSecond;
   GetResonantTerms(data, fPrime, fSecond);
   return OneByOne(fPrime);
}

QuilMatrix<REAL> ScatteringPowerAtom::GetResonantScattFactImag(const ScatteringData& data,
                                                               int) const
{
   DebugMessage(3, "ScatteringPower::GetResonantScattFactImag():" << mName);
   REAL fPrime, fSecond;
   GetResonantTerms(data, fPrime, fSecond);
   return OneByOne(fSecond);
}

const std::string& ScatteringPowerAtom::GetSymbol() const
{
   DebugMessage(5, "ScatteringPowerAtom::GetSymbol():" << mName);
   return mSymbol;
}

void ScatteringPowerAtom::Print() const
{
   DebugMessage(1, "ScatteringPowerAtom::Print()");
   ConsoleLine line;
   line << "ScatteringPowerAtom (" << mName << "," << FormatString(mSymbol, 4)
        << ") :" << FormatFloat(mBiso, 10, 4);
   if (gDebugLevel <= 10) line << "at " << static_cast<const void*>(this);
}

// The parameter works on mBiso through its address, and AssignClock ties it to mClock, the clock
// that SetBiso clicks too. The settings are made before AddPar because biso is a local that ends
// with this method. The derivative step is absolute: 0.001 whatever the value of Biso.
void ScatteringPowerAtom::InitRefParList()
{
   DebugMessage(5, "ScatteringPowerAtom::InitRefParList():" << mName);
   RefinablePar biso("Biso", &mBiso, 0.1, 5.0, gpRefParTypeIsotropic, REFPAR_DERIV_STEP_ABSOLUTE,
                     true, true, true, false, 1.0, 1.0);
   biso.SetDerivStep(0.001);
   biso.SetGlobalOptimStep(0.5);
   biso.SetSigma(0.2);
   biso.AssignClock(mClock);
   AddPar(biso);
}
} // namespace Quilmore
