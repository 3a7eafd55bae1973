/*
 * Fills the radiation menu and turns a chosen id back into a tube line or a typed wavelength. Both
 * directions compute a tube's id as a first id plus its index in one table, so they agree as long
 * as that table's order is kept.
 */
#include "gui/RadiationMenu.h"

#include "gui/WXQuilDialogs.h"
#include "gui/wxQuilMenuBar.h"

namespace Quilmore
{
namespace
{
constexpr int kNbTube = 5;
const char* const kTubeNames[kNbTube] = {"Ag", "Mo", "Cu", "Fe", "Cr"};
} // namespace

RadiationMenu::RadiationMenu(const Ids& ids, const char* defaultWavelengthText)
    : mIds(ids), mDefaultWavelengthText(defaultWavelengthText)
{
}

void RadiationMenu::AddItems(WXQuilMenuBar& menuBar) const
{
   menuBar.AddMenuItem(mIds.menu, mIds.neutron, "Neutron", "", false);
   menuBar.AddMenuItem(mIds.menu, mIds.xray, "X-Rays", "", false);
   menuBar.AddMenuItem(mIds.menu, mIds.monochromatic, "Monochromatic Wavelength", "", false);
   for (int tube = 0; tube < kNbTube; ++tube)
   {
      const std::string name = kTubeNames[tube];
      menuBar.AddMenuItem(mIds.menu, mIds.firstTube + tube, "X-Ray Tube " + name + " Ka12", "",
                          false);
      menuBar.AddMenuItem(mIds.menu, mIds.firstTubeAlpha1 + tube, "X-Ray Tube " + name + " Ka1", "",
                          false);
   }
}

bool RadiationMenu::AskWavelength(wxWindow* parent, REAL& lambda) const
{
   if (!AskNumber(parent, "new Wavelength:", "Enter new Wavelength (Angstroems)",
                  mDefaultWavelengthText, lambda))
      return false;
   // An empty answer reads as 0.
   if (!(lambda > 0))
   {
      // The negated test brings a NaN here too. lambda has already been overwritten, so callers
      // must look at the result before using it.
      ShowWhooops(parent, "The wavelength must be above 0.");
      return false;
   }
   return true;
}

// With firstTube 100 and firstTubeAlpha1 110, id 102 gives index 2, "Cu"; id 113 fails the first
// range (13) and gives index 3 in the second, "FeA1".
std::string RadiationMenu::TubeLineOf(int id) const
{
   const int tube = id - mIds.firstTube;
   if (tube >= 0 && tube < kNbTube) return kTubeNames[tube];
   const int line = id - mIds.firstTubeAlpha1;
   if (line >= 0 && line < kNbTube) return std::string(kTubeNames[line]) + "A1";
   return std::string();
}
} // namespace Quilmore
