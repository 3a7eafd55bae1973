/*
 * Lets the user fill, simulate, save and set up a single-crystal data set from its window. The
 * constructor stacks the radiation, crystal and limit fields, registers them in the window's list
 * and only then calls QuilUpdate to show the values. Menu handlers follow one path: ask through
 * dialogs, leave with the data untouched on a cancel or a bad answer, call the data set, then
 * refresh the fields if it may have changed. Exceptions from generating, importing or saving are
 * caught in the handler and shown to the user.
 */
#include "gui/wxDiffractionSingleCrystal.h"

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "foundations/Debug.h"
#include "gui/RadiationMenu.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxField.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRadiation.h"
#include "model/Crystal.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <cstdlib>

namespace Quilmore
{
namespace
{
const wxColour kDataNameColour(255, 0, 0);
constexpr int kCrystalFieldWidth = 300;
constexpr int kMaxSinThetaFieldWidth = 50;
// Pi / 180, for the angle typed in OnMenuSimulate: 90 degrees become about 1.5708 radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// One entry of a menu: menuId is the menu that receives it, id the command that it sends, which
// AddMenus binds to a handler. An entry added to the table needs a binding there as well.
struct MenuItem
{
   int menuId;
   int id;
   const char* text;
};

const MenuItem kDataMenuItems[] = {
    {ID_REFOBJ_MENU_OBJ, ID_SXDATA_MENU_FILE_SAVEHKLIOBSICALC, "Save HKL Iobs Icalc (text)"},
    {ID_REFOBJ_MENU_OBJ, ID_SXDATA_MENU_FILE_SIMULATE, "Simulation mode (generate HKL list)"},
    {ID_REFOBJ_MENU_OBJ, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS, "Import HKL Iobs"},
    {ID_REFOBJ_MENU_OBJ, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBSSIGMA, "Import HKL Iobs Sigma"},
    {ID_REFOBJ_MENU_OBJ, ID_SXDATA_MENU_FILE_IMPORT_JANAM91, "Import Jana M91"},
};

const RadiationMenu kRadiationMenu({ID_SXDATA_MENU_RADIATION, ID_SXDATA_MENU_RADIATION_XRAY,
                                    ID_SXDATA_MENU_RADIATION_NEUTRON,
                                    ID_SXDATA_MENU_WAVELENGTH_MONO,
                                    ID_SXDATA_MENU_WAVELENGTH_XRAYTUBE_AG,
                                    ID_SXDATA_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1},
                                   "");
} // namespace

WXDiffractionSingleCrystal::WXDiffractionSingleCrystal(wxWindow* parent,
                                                       DiffractionDataSingleCrystal* data)
    : WXRefinableObj(parent, data), mpData(data), mpRadiationWindow(nullptr),
      mpFieldCrystal(nullptr)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::WXDiffractionSingleCrystal()");
   mpWXTitle->SetForegroundColour(kDataNameColour);
   AddMenus();
   // The cast gives null if the radiation's window is of another class. It is then left out of the
   // layout and the list, and GetRadiationWindow returns null, so its callers have to allow for
   // that.
   mpRadiationWindow = dynamic_cast<WXRadiation*>(data->GetRadiation().WXCreate(this));
   if (mpRadiationWindow != nullptr)
   {
      mpSizer->Add(mpRadiationWindow, 0, 0, 0);
      mList.Add(mpRadiationWindow);
   }
   // The button that opens the choice of crystal: OnChangeCrystal is bound to its id, and UpdateUI
   // writes the crystal's name on it.
   mpFieldCrystal = new WXFieldChoice(this, ID_SXDATA_CRYSTAL, "Crystal:", kCrystalFieldWidth);
   mpSizer->Add(mpFieldCrystal, 0, 0, 0);
   mList.Add(mpFieldCrystal);
   // Typed in place: the data set takes it through its own setter too.
   WXFieldPar<REAL>* maxSinTheta = new WXFieldParThen<REAL>(
       this, "Max Sin(theta)/lambda:", -1, &data->mMaxSinThetaOvLambda, kMaxSinThetaFieldWidth,
       [data] { data->SetMaxSinThetaOvLambda(data->mMaxSinThetaOvLambda); });
   mpSizer->Add(maxSinTheta, 0, 0, 0);
   mList.Add(maxSinTheta);
   // Comes after all the fields are in place and in mList, so that the first refresh reaches them
   // too.
   QuilUpdate();
   Layout();
   DebugMessage(6, "WXDiffractionSingleCrystal::WXDiffractionSingleCrystal():End");
}

// Creates the two menus first, since the items are added by menu id, and then binds the commands
// to this window's handlers.
void WXDiffractionSingleCrystal::AddMenus()
{
   mpMenuBar->AddMenu("File", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenu("Radiation", ID_SXDATA_MENU_RADIATION);
   for (const MenuItem& item : kDataMenuItems)
      mpMenuBar->AddMenuItem(item.menuId, item.id, item.text, "", false);
   kRadiationMenu.AddItems(*mpMenuBar);
   Bind(wxEVT_MENU, &WXDiffractionSingleCrystal::OnMenuSaveHKLIobsIcalc, this,
        ID_SXDATA_MENU_FILE_SAVEHKLIOBSICALC);
   Bind(wxEVT_MENU, &WXDiffractionSingleCrystal::OnMenuSimulate, this,
        ID_SXDATA_MENU_FILE_SIMULATE);
   // Binds the whole range of ids, both ends included. The import ids must therefore stay together
   // in wxQuilIds.h, and an id placed between them would also arrive in OnMenuImport.
   Bind(wxEVT_MENU, &WXDiffractionSingleCrystal::OnMenuImport, this,
        ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS, ID_SXDATA_MENU_FILE_IMPORT_JANAM91);
   Bind(wxEVT_BUTTON, &WXDiffractionSingleCrystal::OnChangeCrystal, this, ID_SXDATA_CRYSTAL);
   Bind(wxEVT_MENU, &WXDiffractionSingleCrystal::OnMenuSetWavelength, this,
        ID_SXDATA_MENU_RADIATION_XRAY, ID_SXDATA_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1 + 4);
}

// Without a crystal the button keeps the text it has, because GetCrystal is only called once
// HasCrystal has said yes. The base class then refreshes the rest.
void WXDiffractionSingleCrystal::UpdateUI()
{
   if (mpData->HasCrystal()) mpFieldCrystal->SetValue(mpData->GetCrystal().GetName());
   WXRefinableObj::UpdateUI();
}

void WXDiffractionSingleCrystal::OnMenuSimulate(wxCommandEvent&)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuSimulate()");
   WXQuilValidateAllUserInput();
   REAL thetaMax = 0;
   if (!AskNumber(this, "Theta Max", "Enter maximum Theta (degrees)", "50", thetaMax))
   {
      DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuSimulate():Cancelled");
      return;
   }
   // Accepts angles above 0 up to and including 90 degrees. The negated first test also stops NaN,
   // which would pass a plain thetaMax <= 0.
   if (!(thetaMax > 0) || thetaMax > 90)
   {
      ShowWhooops(this, "The maximum theta must be above 0 and at most 90 degrees.");
      return;
   }
   const int method = GetQuilDialogs().ChooseOne(
       this, "Choose method", "Choose method for Reflection generation",
       {"all reflections (keep Friedel&Bijvoet mates)", "only unique reflections"}, wxDefaultSize);
   // A negative index means that no method was chosen; the existing reflections are still
   // untouched here.
   if (method < 0) return;
   try
   {
      // The data set takes radians: the default 50 degrees become about 0.873. The second argument
      // asks for unique reflections only, and it is true for index 1, the second entry of the list
      // above, so the order of those entries matters.
      mpData->GenHKLFullSpace(static_cast<REAL>(thetaMax * kRadiansPerDegree), method == 1);
      // Sized after the generation, because only then is the number of reflections known. Each
      // reflection gets the same observed intensity, 100, as a simulated list has no measured
      // ones.
      QuilVector<REAL> iobs(mpData->GetNbRefl());
      iobs = 100;
      mpData->SetIobs(iobs);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
   // Runs after a failure too, so the fields show whatever state the data set was left in.
   QuilUpdate();
}

void WXDiffractionSingleCrystal::OnMenuImport(wxCommandEvent& event)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuImport()");
   if (event.GetId() == ID_SXDATA_MENU_FILE_IMPORT_JANAM91) return;
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose file to import from", "*.*",
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST, path))
      return;
   std::string countText = "50";
   if (!GetQuilDialogs().AskText(this, "Number of reflections",
                                 "Enter The number of reflections to import", countText))
   {
      DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuImport():Cancelled");
      return;
   }
   // Reads the leading digits and ignores what follows: "50 lines" gives 50. Text without a
   // leading number gives 0, which the test below refuses together with negative counts.
   const long count = std::strtol(countText.c_str(), nullptr, 10);
   if (count <= 0)
   {
      ShowWhooops(this, "The number of reflections to import must be above 0.");
      return;
   }
   // The menu id selects the reader, with or without a sigma column; both get the same path and
   // count. The handler must stay a catch block, since ShowCurrentException needs an exception in
   // flight.
   try
   {
      if (event.GetId() == ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS)
         mpData->ImportHklIobs(path, count);
      else
         mpData->ImportHklIobsSigma(path, count, 0);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
   QuilUpdate();
}

// The refusal comes before any dialog, so the user is not asked for a file name that could not be
// used. Saving is followed by no refresh of the fields.
void WXDiffractionSingleCrystal::OnMenuSaveHKLIobsIcalc(wxCommandEvent&)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuSaveHKLIobsIcalc()");
   // It computes the intensities, from the crystal.
   if (WXGlobalOptimRunController::RefuseWhileMovedByARun(this, *mpData,
                                                          "Save HKL Iobs Icalc (text)"))
      return;
   WXQuilValidateAllUserInput();
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose a file", "*.txt",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path))
      return;
   try
   {
      mpData->SaveHKLIobsIcalc(path);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
}

void WXDiffractionSingleCrystal::OnMenuSetWavelength(wxCommandEvent& event)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::OnMenuSetWavelength()");
   WXQuilValidateAllUserInput();
   // The fields are refreshed only when Apply returns true; otherwise the window is left as it is.
   if (kRadiationMenu.Apply(this, event.GetId(), *mpData)) QuilUpdate();
}

void WXDiffractionSingleCrystal::OnChangeCrystal(wxCommandEvent&)
{
   DebugMessage(6, "WXDiffractionSingleCrystal::OnChangeCrystal()");
   WXQuilValidateAllUserInput();
   int choice = 0;
   // Chooses among the program-wide registry of crystals. Null also covers an empty registry, for
   // which no dialog appears, and the data set then keeps its present crystal.
   Crystal* crystal = WXDialogChooseFromRegistry(GetCrystalRegistry(), this,
                                                 "Choose a Crystal Structure:", choice);
   if (crystal == nullptr) return;
   // The data set receives a reference to the registered crystal. The refresh must come
   // afterwards, since UpdateUI reads the new name back from the data set.
   mpData->SetCrystal(*crystal);
   QuilUpdate();
}
} // namespace Quilmore
