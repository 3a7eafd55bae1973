/*
 * Holds the beam settings of a data set and keeps the wavelength clock in step with the setters
 * here that write the wavelength. Both constructors go through InitOptions, which ties the two
 * options and the "Wavelength" parameter to this object's own members, so the wavelength vector
 * must have its element before that call. Both SetWavelength overloads end by clicking the clock,
 * and cached angles elsewhere are compared against it. Setters that can reject their input test it
 * before they change a member, so an exception leaves the earlier state.
 */
#include "diffraction/Radiation.h"

#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>

#include "diffraction/ScatteringData.h" // gpRefParTypeWavelength
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/RefinablePar.h"
#include "spacegroup/AtomicData.h"

namespace Quilmore
{
namespace
{
// The option and choice names every radiation's options point at.
struct RadiationTexts
{
   std::string className{"Radiation"};
   std::string radiationName{"Radiation"};
   std::string radiationChoices[2]{"Neutron", "X-Ray"};
   std::string spectrumName{"Spectrum"};
   std::string spectrumChoices[2]{"Monochromatic", "X-Ray Tube"};
};

const RadiationTexts& GetRadiationTexts()
{
   // Allocated once and not deleted, because the options hold pointers to these strings and a
   // Radiation with static lifetime may still use them at program exit.
   static const RadiationTexts* const texts = new RadiationTexts;
   return *texts;
}

// Limits (Angstrom) and derivative step of the "Wavelength" parameter.
constexpr REAL kMinWavelength = 0.05f;
constexpr REAL kMaxWavelength = 20.f;
constexpr REAL kWavelengthDerivStep = 1e-4f;

// The tabulated wavelength (Angstrom) of a tube line, or QuilmoreException
// naming the line and the name the caller asked for.
REAL TabulatedLineWavelength(const std::string& lineName, const std::string& requestedName)
{
   const AtomDataTubeRow* row = AtomDataFindTubeWavelength(lineName.c_str());
   if (row == nullptr)
      throw QuilmoreException("Radiation::SetWavelength(tubeName,ratio): unknown X-ray tube or "
                              "line \"" +
                              requestedName + "\" (no line \"" + lineName + "\" in the table)");
   return row->wavelength;
}
} // namespace

// The choices are set after InitOptions, since the options have no choice list until Init has run.
Radiation::Radiation()
    : mWavelength(1), mXRayTubeDeltaLambda(0), mXRayTubeAlpha2Alpha1Ratio(0.5f), mLinearPolarRate(0)
{
   mWavelength = 1.0f;
   InitOptions();
   mRadiationType.SetChoice(RADIATION_XRAY);
   mWavelengthType.SetChoice(WAVELENGTH_MONOCHROMATIC);
}

// The base is default-constructed on purpose: old's options and parameter point into old, so this
// object builds its own and then takes over the values.
Radiation::Radiation(const Radiation& old)
    : RefinableObj(), mWavelength(old.mWavelength), mXRayTubeName(old.mXRayTubeName),
      mXRayTubeDeltaLambda(old.mXRayTubeDeltaLambda),
      mXRayTubeAlpha2Alpha1Ratio(old.mXRayTubeAlpha2Alpha1Ratio),
      mLinearPolarRate(old.mLinearPolarRate)
{
   // InitOptions stores the address of element 0, so the element has to exist by then.
   mWavelength.resize(1);
   InitOptions();
   mRadiationType.SetChoice(old.mRadiationType.GetChoice());
   mWavelengthType.SetChoice(old.mWavelengthType.GetChoice());
   // The parameter is looked up by the address of its value, which differs between the two
   // objects.
   GetPar(mWavelength.rawData()).CopyAttributes(old.GetPar(old.mWavelength.rawData()));
   mClockWavelength.Click();
}

Radiation::~Radiation()
{
   // The window shows the options, which die before the base's destructor.
   WXDelete();
}

const std::string& Radiation::GetClassName() const
{
   return GetRadiationTexts().className;
}

void Radiation::InitOptions()
{
   const RadiationTexts& texts = GetRadiationTexts();
   mRadiationType.Init(2, &texts.radiationName, texts.radiationChoices);
   mWavelengthType.Init(2, &texts.spectrumName, texts.spectrumChoices);
   AddOption(&mRadiationType);
   AddOption(&mWavelengthType);

   // The parameter refers to the vector's storage rather than holding a number of its own, so a
   // refinement step writes straight into mWavelength(0).
   RefinablePar wavelength("Wavelength", mWavelength.rawData(), kMinWavelength, kMaxWavelength,
                           gpRefParTypeWavelength, REFPAR_DERIV_STEP_ABSOLUTE, true, true, true,
                           false, 1.0f, 1.0f);
   wavelength.SetDerivStep(kWavelengthDerivStep);
   // Without this clock a change made through the parameter would leave theta looking current in
   // ScatteringData::CalcSinThetaLambda.
   wavelength.AssignClock(mClockWavelength);
   AddPar(wavelength);
}

RadiationType Radiation::GetRadiationType() const
{
   return static_cast<RadiationType>(mRadiationType.GetChoice());
}

void Radiation::SetRadiationType(RadiationType type)
{
   mRadiationType.SetChoice(type);
   // The earlier rate is not remembered: going back to X-ray afterwards leaves it at 0.
   if (type == RADIATION_NEUTRON) mLinearPolarRate = 0;
}

WavelengthType Radiation::GetSpectrumType() const
{
   return static_cast<WavelengthType>(mWavelengthType.GetChoice());
}

// The value is not checked here. ScatteringData::CalcSinThetaLambda throws when it needs theta and
// the wavelength is not above 0.
void Radiation::SetWavelength(REAL lambda)
{
   mWavelength.resize(1);
   mWavelength(0) = lambda;
   mClockWavelength.Click();
}

void Radiation::SetWavelength(const std::string& tubeName, REAL alpha2Alpha1Ratio)
{
   DebugMessage(10, "Radiation::SetWavelength(tubeName,ratio):");
   // Both lines are looked up before anything changes. A name of fewer
   // than three characters is a tube: its doublet, weighted by the ratio.
   const bool isTube = tubeName.size() < 3;
   REAL alpha1 = 0, alpha2 = 0;
   // "Cu" has two characters and is looked up as "CuA1" and "CuA2"; "CuA1" has four and is looked
   // up as it stands.
   if (isTube)
   {
      alpha1 = TabulatedLineWavelength(tubeName + "A1", tubeName);
      alpha2 = TabulatedLineWavelength(tubeName + "A2", tubeName);
   }
   else
      alpha1 = TabulatedLineWavelength(tubeName, tubeName);

   mXRayTubeName = tubeName;
   mRadiationType.SetChoice(RADIATION_XRAY);
   mWavelength.resize(1);
   mLinearPolarRate = 0;
   if (isTube)
   {
      mWavelengthType.SetChoice(WAVELENGTH_XRAY_TUBE);
      mXRayTubeAlpha2Alpha1Ratio = alpha2Alpha1Ratio;
      mXRayTubeDeltaLambda = alpha2 - alpha1;
      // Equals (alpha1 + ratio * alpha2) / (1 + ratio). With lines at 1.540 and 1.544 and a ratio
      // of 0.5, the difference is 0.004 and the mean 1.540 + 0.002 / 1.5 = 1.5413.
      mWavelength(0) =
          alpha1 + (mXRayTubeDeltaLambda * alpha2Alpha1Ratio) / (1 + alpha2Alpha1Ratio);
   }
   else
   {
      // The difference and the ratio keep their earlier values here, so they describe a doublet
      // only while the spectrum is WAVELENGTH_XRAY_TUBE.
      mWavelengthType.SetChoice(WAVELENGTH_MONOCHROMATIC);
      mWavelength(0) = alpha1;
   }
   mClockWavelength.Click();
}

void Radiation::SetLinearPolarRate(REAL rate)
{
   // At -1 the denominator 1 + f of the polarisation factor is 0. PolarizationCorr::CalcCorr tests
   // its own result again, since the rate can also be edited without this setter.
   if (!std::isfinite(rate) || rate == -1)
   {
      DebugMessageStream message;
      message << "Radiation::SetLinearPolarRate(): " << mName << ": a linear polarisation rate of "
              << rate << " has no polarisation factor (it must be finite and not -1); the rate "
              << "stays " << mLinearPolarRate;
      throw QuilmoreException(message.str());
   }
   mLinearPolarRate = rate;
}

void Radiation::Print() const
{
   DebugMessage(5, "Radiation::Print():" << mName);
   // Numbers as std::cout would write them: its flags and precision, the
   // classic locale.
   std::ostringstream line;
   line.imbue(std::locale::classic());
   line.flags(std::cout.flags());
   line.precision(std::cout.precision());
   line << "Radiation: ";
   switch (GetRadiationType())
   {
   case RADIATION_NEUTRON:
      line << "Neutron,";
      break;
   case RADIATION_XRAY:
      line << "X-Ray,";
      break;
   case RADIATION_ELECTRON:
      line << "Electron,";
      break;
   }
   line << "Wavelength= ";
   bool lineEnded = true;
   switch (GetSpectrumType())
   {
   case WAVELENGTH_MONOCHROMATIC:
      line << "monochromatic: " << mWavelength(0);
      break;
   case WAVELENGTH_XRAY_TUBE:
      line << "tube: " << mXRayTubeName << ", Alpha1/Alpha2= " << mXRayTubeAlpha2Alpha1Ratio;
      break;
   case WAVELENGTH_MAD:
      line << "mad ";
      break;
   case WAVELENGTH_DAFS:
      line << "dafs ";
      break;
   case WAVELENGTH_LAUE:
      line << "laue ";
      break;
   default:
      // A spectrum value outside the enumeration leaves the console line without its newline.
      lineEnded = false;
      break;
   }
   if (lineEnded) line << '\n';
   WriteConsoleText(line.str());
}
} // namespace Quilmore
