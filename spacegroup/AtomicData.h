#ifndef QUILMORE_SPACEGROUP_ATOMICDATA_H
#define QUILMORE_SPACEGROUP_ATOMICDATA_H

// Constant tables of atomic data (elements, X-ray form-factor coefficients,
// radii, X-ray tube lines, neutron scattering lengths, anomalous scattering)
// and their lookups by element or ion label.
//
// Labels are stored with the element symbol in its usual case and an ion
// charge written as digit then sign ("Fe2+", "Cl1-"); "Cval" and "Sival"
// are valence-electron forms. Every table ends with a row whose key is 0 or
// null. The lookups report nothing: they return null (or -9999 for f' and
// f'') and the callers test.
#include <string>

namespace Quilmore
{
struct AtomDataElementRow
{
   int atomicNumber; // 0 ends the table
   const char* symbol;
   const char* name; // lower-case English
   float mass;       // atomic mass units
};

// Form factor at s = sin(theta)/lambda (1/Angstrom), in electrons:
// c + sum a[i] exp(-b[i] s^2), b in Angstrom^2.
struct AtomDataGauss4Row
{
   const char* label; // null ends the table
   float a[4];
   float b[4];
   float c;
};

struct AtomDataGauss5Row
{
   const char* label; // null ends the table
   float a[5];
   float b[5];
   float c;
};

struct AtomDataRadiusRow
{
   const char* label; // null ends the table
   float radius;      // Angstrom
};

struct AtomDataTubeRow
{
   const char* label; // null ends the table
   float wavelength;  // Angstrom
};

struct AtomDataNeutronRow
{
   const char* label; // null ends the table
   float bReal;       // bound coherent scattering length, fm
   float bImag;       // fm
   float absorption;  // cross-section for 2200 m/s neutrons, barn
};

struct AtomDataAnomalousPoint
{
   float energy; // eV; 0 ends a list
   float f1;     // includes the atomic number; -9999 where there is no value
   float f2;
};

struct AtomDataAnomalousRow
{
   const char* label; // null ends the table
   const AtomDataAnomalousPoint* points;
};

// The value of f1, f' and f'' that means "no value" or "not covered".
constexpr float kAtomDataNoValue = -9999.f;

// The tables, each ended by its terminator row.
extern const AtomDataElementRow gAtomDataElements[];
extern const AtomDataGauss4Row gAtomDataGauss4[];
extern const AtomDataGauss5Row gAtomDataGauss5[];
extern const AtomDataRadiusRow gAtomDataRadii[];
extern const AtomDataTubeRow gAtomDataTubes[];
extern const AtomDataNeutronRow gAtomDataNeutron[];
extern const AtomDataAnomalousRow gAtomDataAnomalous[];

// Label in the tables' search form: leading blanks skipped, letters
// upper-cased, an ion charge as digit and sign ("na+" -> "NA1+"), at most
// maxChars characters. In strict mode the result is empty unless the label
// ended at a blank or at the end of the text.
std::string AtomDataNormaliseLabel(const char* label, unsigned int maxChars, int strict);

// Row lookups by label (the system always passes strict = 0); null when no
// row matches. The form-factor lookups return null for an all-zero row.
const AtomDataElementRow* AtomDataFindElement(const char* label, int strict);
const AtomDataGauss4Row* AtomDataFindGauss4(const char* label, int strict);
const AtomDataGauss5Row* AtomDataFindGauss5(const char* label, int strict);
const AtomDataRadiusRow* AtomDataFindRadius(const char* label, int strict);
const AtomDataNeutronRow* AtomDataFindNeutron(const char* label, int strict);
// "D" is looked up as "H".
const AtomDataAnomalousRow* AtomDataFindAnomalous(const char* label, int strict);

// The first row whose label equals the name, ignoring case; null otherwise.
const AtomDataTubeRow* AtomDataFindTubeWavelength(const char* name);

// f' (f1 - Z) and f'' at a photon energy (eV), linearly interpolated.
// Both are -9999 when the label or the energy is not covered; each is
// -9999 when one of the two points it is interpolated from has no value.
void AtomDataAnomalousAt(const char* label, float energy, float& fPrime, float& fSecond);

// Form factor (electrons) of a row at s^2 = (sin(theta)/lambda)^2 in 1/Angstrom^2.
float AtomDataGauss4Value(const AtomDataGauss4Row& row, float sinThetaOverLambdaSquared);
float AtomDataGauss5Value(const AtomDataGauss5Row& row, float sinThetaOverLambdaSquared);
} // namespace Quilmore

#endif
