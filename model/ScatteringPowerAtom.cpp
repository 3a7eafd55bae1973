#include "model/ScatteringPowerAtom.h"

#include <cmath>
#include <cstring>

#include "diffraction/ScatteringData.h" // the reflections the factors are computed for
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
// hc in eV Angstrom: photon energy = kPhotonEnergyTimesWavelength / lambda.
constexpr REAL kPhotonEnergyTimesWavelength = 12398.4f;
// The anomalous table marks uncovered labels and energies with -9999.
constexpr REAL kAnomalousNoValueBelow = -9000.f;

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
   Init(name, symbol, bIso);
}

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
   CheckAtomicDataOf(symbol);
   ScatteringPower::Init();
   SetName(name);
   mSymbol = symbol;
   mBiso = bIso;
   mIsIsotropic = true;
   InitAtScattCoeffsWK95();
   InitAtNeutronScattCoeffs();
   mAtomicNumber = AtomDataFindElement(mSymbol.c_str(), 0)->atomicNumber;
   mRadius = AtomDataFindRadius(mSymbol.c_str(), 0)->radius;
   DebugMessage(4, "ScatteringPowerAtom::Init():/Name=" << mName << " /Symbol=" << mSymbol
                                                        << " /Atomic Number=" << mAtomicNumber);
   mDynPopCorrIndex = mAtomicNumber;
   mColourName = ColourNameOfAtomicNumber(mAtomicNumber);
   InitRGBColour();
   DebugMessage(3, "ScatteringPowerAtom::Init(n,s,b):End");
}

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

QuilVector<REAL> ScatteringPowerAtom::GetScatteringFactor(const ScatteringData& data, int) const
{
   DebugMessage(3, "ScatteringPower::GetScatteringFactor(&data):" << mName);
   const long nbRefl = data.GetNbRefl();
   QuilVector<REAL> factor(nbRefl);
   REAL* f = factor.rawData();
   switch (data.GetRadiationType())
   {
   case RADIATION_NEUTRON:
      DebugMessage(3, "ScatteringPower::GetScatteringFactor():NEUTRON:" << mName);
      CheckNeutronScatteringLength("GetScatteringFactor");
      for (long i = 0; i < nbRefl; ++i)
         f[i] = mNeutronScattLengthReal;
      break;
   case RADIATION_XRAY:
   {
      DebugMessage(3, "ScatteringPower::GetScatteringFactor():XRAY:" << mName);
      const REAL* s = data.GetSinThetaOverLambda().rawData();
      const REAL* a = mScattAi.rawData();
      const REAL* b = mScattBi.rawData();
      for (long i = 0; i < nbRefl; ++i)
      {
         const REAL s2 = s[i] * s[i];
         REAL value = mScattC;
         for (int j = 0; j < 5; ++j)
            value += a[j] * std::exp(-b[j] * s2);
         f[i] = value;
      }
      break;
   }
   default:
      throw QuilmoreException("ScatteringPowerAtom::GetScatteringFactor(data): Scattering "
                              "factors not implemented for electrons yet !!!:");
   }
   DebugMessage(3, "ScatteringPower::GetScatteringFactor(&data):End");
   return factor;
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

QuilVector<REAL> ScatteringPowerAtom::GetTemperatureFactor(const ScatteringData& data, int) const
{
   DebugMessage(3, "ScatteringPower::GetTemperatureFactor(&data):" << mName);
   const long nbRefl = data.GetNbRefl();
   QuilVector<REAL> factor(nbRefl);
   REAL* t = factor.rawData();
   if (mIsIsotropic)
   {
      const REAL* s = data.GetSinThetaOverLambda().rawData();
      for (long i = 0; i < nbRefl; ++i)
         t[i] = std::exp(-mBiso * s[i] * s[i]);
      return factor;
   }
   // beta11, beta22, beta33, beta12, beta13, beta23 (bounds-tested once).
   const REAL b11 = mBeta(0), b22 = mBeta(1), b33 = mBeta(2);
   const REAL b12 = mBeta(3), b13 = mBeta(4), b23 = mBeta(5);
   const REAL* h = data.GetH().rawData();
   const REAL* k = data.GetK().rawData();
   const REAL* l = data.GetL().rawData();
   for (long i = 0; i < nbRefl; ++i)
      t[i] = std::exp(-(b11 * h[i] * h[i] + b22 * k[i] * k[i] + b33 * l[i] * l[i] +
                        2 * b12 * h[i] * k[i] + 2 * b13 * h[i] * l[i] + 2 * b23 * k[i] * l[i]));
   return factor;
}

void ScatteringPowerAtom::GetResonantTerms(const ScatteringData& data, REAL& fPrime,
                                           REAL& fSecond) const
{
   fPrime = 0;
   fSecond = 0;
   switch (data.GetRadiationType())
   {
   case RADIATION_NEUTRON:
      CheckNeutronScatteringLength("GetResonantScattFact");
      fSecond = mNeutronScattLengthImag;
      break;
   case RADIATION_XRAY:
   {
      const REAL energy = kPhotonEnergyTimesWavelength / data.GetWavelength()(0);
      float tablePrime = 0, tableSecond = 0;
      AtomDataAnomalousAt(mSymbol.c_str(), energy, tablePrime, tableSecond);
      const bool covered =
          tablePrime >= kAnomalousNoValueBelow && tableSecond >= kAnomalousNoValueBelow;
      // The comparisons above are false for NaN as well.
      if (covered)
      {
         fPrime = tablePrime;
         fSecond = tableSecond;
      }
      break;
   }
   default:
      break;
   }
}

void ScatteringPowerAtom::CheckNeutronScatteringLength(const char* operation) const
{
   if (mHasNeutronScattLength) return;
   const AtomDataElementRow* element = AtomDataFindElement(mSymbol.c_str(), 0);
   throw QuilmoreException("ScatteringPowerAtom::" + std::string(operation) + "(): " + mName +
                           ": the element " + (element != nullptr ? element->symbol : mSymbol) +
                           " has no neutron scattering length in the tables");
}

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
