#ifndef QUILMORE_MODEL_SCATTERINGPOWERATOM_H
#define QUILMORE_MODEL_SCATTERINGPOWERATOM_H

#include <string>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
// The scattering power of one element or ion, named by its symbol ("O",
// "Fe", "Fe3+"). The symbol selects, through the atomic-data tables, the
// 5-Gaussian X-ray coefficients of Waasmaier & Kirfel, the neutron
// scattering length, the atomic number (the kind index) and a radius. An
// element without a neutron scattering length (Po, At, Rn, Fr, Ac, Bk, Cf)
// makes a power all the same: only its neutron factors are refused.
//
// Units: X-ray factors in electrons with s = sin(theta)/lambda in
// 1/Angstrom; neutron factors are scattering lengths in fm; Biso in
// Angstrom^2; photon energy 12398.4 / lambda in eV.
class ScatteringPowerAtom : virtual public ScatteringPower
{
public:
   // No symbol and no coefficients until Init (the file reader's way).
   ScatteringPowerAtom();
   // Throws QuilmoreException, as Init, for a symbol the tables lack,
   // before the power takes a global index.
   ScatteringPowerAtom(const std::string& name, const std::string& symbol, REAL bIso = 1.0);
   ~ScatteringPowerAtom() override;
   const std::string& GetClassName() const override;

   // Names the power and loads the data of symbol. Every table row the
   // power needs is looked up first: when one is missing (a typo, an
   // element beyond the tables, an all-zero 5-Gaussian row)
   // QuilmoreException names the symbol and the power is left as it was.
   void Init(const std::string& name, const std::string& symbol, REAL bIso = 1.0);
   using ScatteringPower::Init;

   // X-ray: c + sum a_i exp(-b_i s^2); neutron: the scattering length b';
   // electrons, and neutrons for an element without a scattering length:
   // QuilmoreException.
   QuilVector<REAL> GetScatteringFactor(const ScatteringData& data,
                                        int component = -1) const override;
   // The factor at s = 0: c + a1 + ... + a5 for X-rays, b' for neutrons.
   REAL GetForwardScatteringFactor(RadiationType type) const override;
   // exp(-Biso s^2) (or the anisotropic form when the power is not isotropic).
   QuilVector<REAL> GetTemperatureFactor(const ScatteringData& data,
                                         int component = -1) const override;
   // X-ray f' and f'' at 12398.4 / lambda eV (0 where the anomalous table has
   // no value); neutron 0 and b'' (QuilmoreException without a scattering
   // length); electron 0 and 0.
   QuilMatrix<REAL> GetResonantScattFactReal(const ScatteringData& data,
                                             int component = -1) const override;
   QuilMatrix<REAL> GetResonantScattFactImag(const ScatteringData& data,
                                             int component = -1) const override;
   const std::string& GetSymbol() const override;
   REAL GetRadius() const override { return mRadius; }
   long GetAtomicNumber() const { return mAtomicNumber; }
   void Print() const override;
   // The "ScatteringPowerAtom" element: name, symbol, Biso and colour
   // (persistence/ScatteringPowerAtomXML.cpp). A symbol the tables lack
   // raises QuilmoreException, as Init does.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;
   // The single parameter "Biso" (added to the list, not replacing it).
   void InitRefParList() override;
   // Coefficients of the current symbol into the power, with a clock click;
   // QuilmoreException when the tables have no 5-Gaussian row for the
   // symbol. Without a neutron row the power has no neutron data.
   void InitAtScattCoeffsWK95();
   void InitAtNeutronScattCoeffs();
   bool HasNeutronScatteringLength() const { return mHasNeutronScattLength; }

private:
   // The proof that a symbol has every table row a power needs: made only
   // by CheckSymbol, which throws QuilmoreException otherwise.
   struct SymbolWithData
   {
   };
   static SymbolWithData CheckSymbol(const std::string& symbol);
   // The default construction, once the symbol is known to be good.
   explicit ScatteringPowerAtom(SymbolWithData);
   // f' and f'' of the power for data.
   void GetResonantTerms(const ScatteringData& data, REAL& fPrime, REAL& fSecond) const;
   // Throws QuilmoreException naming the operation and the element.
   void CheckNeutronScatteringLength(const char* operation) const;

   std::string mSymbol;
   long mAtomicNumber;
   QuilVector<REAL> mScattAi;    // a1..a5, electrons
   QuilVector<REAL> mScattBi;    // b1..b5, Angstrom^2
   REAL mScattC;                 // electrons
   REAL mNeutronScattLengthReal; // fm
   REAL mNeutronScattLengthImag; // fm
   bool mHasNeutronScattLength;
   REAL mRadius; // Angstrom
};
} // namespace Quilmore

#endif
