#ifndef QUILMORE_MODEL_SCATTERINGPOWER_H
#define QUILMORE_MODEL_SCATTERINGPOWER_H

#include <string>

#include "model/RadiationType.h"
#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class ScatteringData;
class ScatteringPowerAtom;

// How one kind of scatterer (an element, or a whole molecule under the
// global approximation) scatters: scattering, forward, temperature and
// resonant factors for the reflections of a data set, a display radius and
// colour, and a kind index that tells like scatterers apart.
//
// Each power takes the next global index of the process (0, 1, 2 ...), its
// slot in the table of all powers; indices are never reused, so at most
// kMaxNbScatteringPower powers can be created in one run.
class ScatteringPower : virtual public RefinableObj
{
public:
   // Throws QuilmoreException when kMaxNbScatteringPower powers have been
   // created, before the power is entered anywhere.
   ScatteringPower();
   ScatteringPower(const ScatteringPower&) = delete;
   ~ScatteringPower() override;
   const std::string& GetClassName() const override;
   // Copies the kind index, Biso, the isotropic flag and the anisotropic
   // factors; name, global index, clock and colour stay.
   virtual ScatteringPower& operator=(const ScatteringPower& old);

   // One value per reflection of data; component -1 means "any position"
   // (the powers of this library do not depend on the position).
   virtual QuilVector<REAL> GetScatteringFactor(const ScatteringData& data,
                                                int component = -1) const = 0;
   virtual REAL GetForwardScatteringFactor(RadiationType type) const = 0;
   virtual QuilVector<REAL> GetTemperatureFactor(const ScatteringData& data,
                                                 int component = -1) const = 0;
   // f' and f'' as 1 x 1 matrices: one value for all reflections.
   virtual QuilMatrix<REAL> GetResonantScattFactReal(const ScatteringData& data,
                                                     int component = -1) const = 0;
   virtual QuilMatrix<REAL> GetResonantScattFactImag(const ScatteringData& data,
                                                     int component = -1) const = 0;
   // The base answers the object's name.
   virtual const std::string& GetSymbol() const;
   // Clicks the clock, then stores B (Angstrom^2).
   virtual void SetBiso(REAL newB);
   REAL GetBiso() const { return mBiso; }
   // For a field that writes Biso directly: clicks the clock first.
   REAL& GetBiso();
   virtual REAL GetRadius() const = 0; // Angstrom
   bool IsIsotropic() const { return mIsIsotropic; }
   long GetDynPopCorrIndex() const { return mDynPopCorrIndex; }
   long GetGlobalIndex() const { return mScatteringPowerGlobalIndex; }
   const RefinableObjClock& GetClock() const { return mClock; }
   // All parameters of this power found in list share one gene group.
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;
   virtual void InitRefParList() = 0;
   // Colour name "White".
   virtual void Init();
   // The colour from the colour name (white and a console line for a name
   // the colour table lacks).
   virtual void InitRGBColour();
   const REAL* GetColourRGB() const { return mColourRGB; }
   const std::string& GetColourName() const { return mColourName; }
   // Stores the colour as it is: no clock click, the colour name stays.
   void SetColourRGB(REAL red, REAL green, REAL blue);

   static constexpr long kMaxNbScatteringPower = 1000;

protected:
   long mDynPopCorrIndex; // kind index: the atomic number for an atom's power
   REAL mBiso;            // Angstrom^2
   bool mIsIsotropic;
   // beta11, beta22, beta33, beta12, beta13, beta23; read only when the
   // power is not isotropic.
   QuilVector<REAL> mBeta;
   long mScatteringPowerGlobalIndex;
   mutable RefinableObjClock mClock;
   std::string mColourName;
   REAL mColourRGB[3];
};

// The power of global index i. An index whose power was destroyed or never
// created prints the in-use flags and throws QuilmoreException; an index
// outside 0..999 is an array error of the flag vector.
ScatteringPower& GetScatteringPower(long i);

// Every power alive ("Global ScatteringPower Registry") and every atom power
// alive ("Global ScatteringPowerAtom Registry"), made at first use.
ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry();
ObjRegistry<ScatteringPowerAtom>& GetScatteringPowerAtomRegistry();
extern ObjRegistry<ScatteringPower>& gScatteringPowerRegistry;
extern ObjRegistry<ScatteringPowerAtom>& gScatteringPowerAtomRegistry;

// Parameter types of the scattering powers. "Anisotropic" hangs below
// "Isotropic", so choosing isotropic parameters also selects anisotropic ones.
extern RefParType* const gpRefParTypeScatteringPower;
extern RefParType* const gpRefParTypeResonantScatt;
extern RefParType* const gpRefParTypeTemperature;
extern RefParType* const gpRefParTypeIsotropic;
extern RefParType* const gpRefParTypeAnisotropic;
} // namespace Quilmore

#endif
