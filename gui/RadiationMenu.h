#ifndef QUILMORE_GUI_RADIATIONMENU_H
#define QUILMORE_GUI_RADIATIONMENU_H

#include <string>

#include "diffraction/Radiation.h"
#include "foundations/General.h"

class wxWindow;

namespace Quilmore
{
class WXQuilMenuBar;

// The "Radiation" menu of a data window (a powder pattern, a single-crystal
// data set): the kind of radiation, a monochromatic wavelength, or the
// Kα12 doublet or Kα1 line of an Ag, Mo, Cu, Fe or Cr tube. Each window
// gives its own ids; the five tubes' ids follow one another in that order.
class RadiationMenu
{
public:
   struct Ids
   {
      int menu;
      int xray;
      int neutron;
      int monochromatic;
      int firstTube;       // "X-Ray Tube Ag Ka12", then Mo, Cu, Fe, Cr
      int firstTubeAlpha1; // "X-Ray Tube Ag Ka1", then Mo, Cu, Fe, Cr
   };

   // The wavelength dialog starts with that text.
   RadiationMenu(const Ids& ids, const char* defaultWavelengthText);

   // Appends the menu's items, in menu order, to the menu of id `ids.menu`.
   void AddItems(WXQuilMenuBar& menuBar) const;

   // Carries out the command of that id on the data (which have
   // SetRadiationType and both SetWavelength). A monochromatic wavelength
   // is asked for; a cancelled dialog or one that is not above 0 changes
   // nothing (the latter with a message). False if the id is not the menu's
   // or nothing was changed.
   template <class Data> bool Apply(wxWindow* parent, int id, Data& data) const
   {
      if (id == mIds.xray)
         data.SetRadiationType(RADIATION_XRAY);
      else if (id == mIds.neutron)
         data.SetRadiationType(RADIATION_NEUTRON);
      else if (id == mIds.monochromatic)
      {
         REAL lambda = 0;
         if (!AskWavelength(parent, lambda)) return false;
         data.SetWavelength(lambda);
      }
      else
      {
         const std::string tube = TubeLineOf(id);
         if (tube.empty()) return false;
         data.SetWavelength(tube, 0.5f);
      }
      return true;
   }

private:
   // The wavelength typed, in Å; false if cancelled or not above 0.
   bool AskWavelength(wxWindow* parent, REAL& lambda) const;
   // "Cu" for a doublet's id, "CuA1" for a Kα1 line's, "" for another id.
   std::string TubeLineOf(int id) const;

   Ids mIds;
   const char* mDefaultWavelengthText;
};
} // namespace Quilmore

#endif
