/*
 * Builds the windows of a pattern's components and passes their commands on to the model. The
 * diffraction window nests deepest: it holds the texture's window, which holds the registry window
 * of the texture phases, and each phase is a row of fields. Refreshes travel down through the
 * child lists, while a change of size travels up, from a row to its parent. Windows made by the
 * model can be null, and are then left out.
 */
#include "gui/wxPowderPatternComponents.h"

#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/TextureMarchDollase.h"
#include "diffraction/TexturePhaseMarchDollase.h"
#include "foundations/Debug.h"
#include "foundations/SafeFileWrite.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxField.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "model/Crystal.h"
#include "refinable/RefinablePar.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <fstream>

namespace Quilmore
{
namespace
{
const wxColour kComponentNameColour(0, 255, 0);
constexpr int kCrystalFieldWidth = 300;
constexpr int kWidthFieldWidth = 90;
constexpr int kNarrowFieldWidth = 50;

// Adds a sub-window made by the model (null without a GUI) to the panel's
// column and child list.
template <class Window>
Window* AddSubWindow(QuilPeer* peer, wxBoxSizer& sizer, WXQuilObjBasicList& list)
{
   // A peer of another type is treated like a missing one: nothing is added, and the caller gets
   // null to store.
   Window* window = dynamic_cast<Window*>(peer);
   if (window == nullptr) return nullptr;
   sizer.Add(window, 0, 0, 0);
   list.Add(window);
   return window;
}
} // namespace

//------------------------------------------------------------------------------
// WXPowderPatternBackground

WXPowderPatternBackground::WXPowderPatternBackground(wxWindow* parent,
                                                     PowderPatternBackground* background)
    : WXRefinableObj(parent, background), mpPowderPatternBackground(background)
{
   DebugMessage(6, "WXPowderPatternBackground::WXPowderPatternBackground()");
   mpWXTitle->SetForegroundColour(kComponentNameColour);
   mpMenuBar->AddMenu("Object", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_OBJ, ID_POWDERBACKGD_MENU_IMPORT, "Import", "", false);
   Bind(wxEVT_MENU, &WXPowderPatternBackground::OnMenuImportUserBackground, this,
        ID_POWDERBACKGD_MENU_IMPORT);
   // Refreshed with the pattern window.
   LetUpdateUIClimb();
   Layout();
}

// The model reads the file; this handler picks the path and turns an exception from the import
// into a message, so that it does not escape into the event loop.
void WXPowderPatternBackground::OnMenuImportUserBackground(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPatternBackground::OnMenuImportUserBackground()");
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose background file with 2Theta Ibackgd", "*.*",
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST, path))
      return;
   try
   {
      mpPowderPatternBackground->ImportUserBackground(path);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
}

//------------------------------------------------------------------------------
// WXPowderPatternDiffraction

WXPowderPatternDiffraction::WXPowderPatternDiffraction(wxWindow* parent,
                                                       PowderPatternDiffraction* phase)
    : WXRefinableObj(parent, phase), mpPowderPatternDiffraction(phase), mpFieldCrystal(nullptr),
      mpTextureWindow(nullptr)
{
   DebugMessage(6, "WXPowderPatternDiffraction::WXPowderPatternDiffraction()");
   mpWXTitle->SetForegroundColour(kComponentNameColour);
   mpMenuBar->AddMenu("Object", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_OBJ, ID_POWDERDIFF_MENU_SAVEHKLFCALC, "Save HKL Fcalc", "",
                          false);
   // The id given here is the one bound to OnChangeCrystal below, so a press on this field opens
   // the choice of crystal.
   mpFieldCrystal = new WXFieldChoice(this, ID_POWDERDIFF_CRYSTAL, "Crystal:", kCrystalFieldWidth);
   mpSizer->Add(mpFieldCrystal, 0, 0, 0);
   mList.Add(mpFieldCrystal);
   AddProfileFields();
   // This parameter makes its own window, unlike the profile parameters, whose fields are built in
   // AddProfileFields. A phase without it gets no field.
   if (RefinablePar* biso = FindParNamed(*phase, "Global Biso"))
      AddSubWindow<WXQuilObjBasic>(biso->WXCreate(this), *mpSizer, mList);
   // The texture's window is its peer, and one of this window's children,
   // so that its values follow the run.
   mpTextureWindow =
       AddSubWindow<WXRefinableObj>(phase->GetTexture().WXCreate(this), *mpSizer, mList);
   Bind(wxEVT_BUTTON, &WXPowderPatternDiffraction::OnChangeCrystal, this, ID_POWDERDIFF_CRYSTAL);
   Bind(wxEVT_MENU, &WXPowderPatternDiffraction::OnMenuSaveHKLFcalc, this,
        ID_POWDERDIFF_MENU_SAVEHKLFCALC);
   QuilUpdate();
   Layout();
}

// Each name serves twice: it finds the parameter in the phase and, with a colon added, labels the
// field, so "Eta0" is shown as "Eta0:". Renaming a parameter in the model without changing it here
// makes its field disappear, since names that are not found are skipped.
void WXPowderPatternDiffraction::AddProfileFields()
{
   wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
   const std::pair<const char*, int> fields[] = {{"U", kWidthFieldWidth},
                                                 {"V", kWidthFieldWidth},
                                                 {"W", kWidthFieldWidth},
                                                 {"Eta0", kNarrowFieldWidth},
                                                 {"Eta1", kNarrowFieldWidth}};
   for (const auto& field : fields)
   {
      RefinablePar* par = FindParNamed(*mpPowderPatternDiffraction, field.first);
      if (par == nullptr) continue;
      WXFieldRefPar* parField =
          new WXFieldRefPar(this, std::string(field.first) + ":", par, field.second);
      row->Add(parField, 0, wxALIGN_CENTER_VERTICAL);
      mList.Add(parField);
      mProfileFields.push_back(parField);
   }
   mpSizer->Add(row, 0, 0, 0);
}

void WXPowderPatternDiffraction::UpdateUI()
{
   // A phase can be without a crystal, and then there is no name to ask for; the field keeps its
   // text.
   if (mpPowderPatternDiffraction->HasCrystal())
      mpFieldCrystal->SetValue(mpPowderPatternDiffraction->GetCrystal().GetName());
   // Comes after SetValue, so the new name is already in the field when the base class updates the
   // window.
   WXRefinableObj::UpdateUI();
}

void WXPowderPatternDiffraction::OnChangeCrystal(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPatternDiffraction::OnChangeCrystal()");
   WXQuilValidateAllUserInput();
   int choice = 0;
   Crystal* crystal = WXDialogChooseFromRegistry(GetCrystalRegistry(), this,
                                                 "Choose a Crystal Structure:", choice);
   // Without a choice the phase keeps the crystal it had.
   if (crystal == nullptr) return;
   mpPowderPatternDiffraction->SetCrystal(*crystal);
   QuilUpdate();
}

void WXPowderPatternDiffraction::OnMenuSaveHKLFcalc(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPatternDiffraction::OnMenuSaveHKLFcalc()");
   // It computes the structure factors, from the crystal.
   if (WXGlobalOptimRunController::RefuseWhileMovedByARun(this, *mpPowderPatternDiffraction,
                                                          "Save HKL Fcalc"))
      return;
   // Takes pending input into the model first, so that the structure factors are computed from the
   // values the user sees.
   WXQuilValidateAllUserInput();
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose a file to save to", "*.txt",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path))
      return;
   // Failure has two ways out: a returned text when the file cannot be written, and an exception,
   // which is shown in the handler below. The text is declared outside the try block because it is
   // read after it.
   std::string failure;
   try
   {
      failure = SafeFileWrite(path, [this](std::ostream& file)
                              { mpPowderPatternDiffraction->PrintFhklCalc(file); });
   }
   catch (...)
   {
      ShowCurrentException(this);
      return;
   }
   if (!failure.empty())
      ShowWhooops(this, "The file \"" + path + "\" could not be written: " + failure);
}

//------------------------------------------------------------------------------
// WXTextureMarchDollase

WXTextureMarchDollase::WXTextureMarchDollase(wxWindow* parent, TextureMarchDollase* texture)
    : WXRefinableObj(parent, texture), mpTextureMarchDollase(texture),
      mpPhaseRegistryWindow(nullptr)
{
   DebugMessage(6, "WXTextureMarchDollase::WXTextureMarchDollase()");
   mpMenuBar->AddMenu("Phases", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_OBJ, ID_TEXTURE_MENU_ADDPHASE, "Add Phase", "", false);
   // The registry window shows the texture's phases; it is null when the registry gives no window.
   mpPhaseRegistryWindow =
       AddSubWindow<WXQuilObj>(texture->mPhaseRegistry.WXCreate(this), *mpSizer, mList);
   Bind(wxEVT_MENU, &WXTextureMarchDollase::OnAddTexturePhase, this, ID_TEXTURE_MENU_ADDPHASE);
   Layout();
}

void WXTextureMarchDollase::OnAddTexturePhase(wxCommandEvent&)
{
   DebugMessage(6, "WXTextureMarchDollase::OnAddTexturePhase()");
   WXQuilValidateAllUserInput();
   try
   {
      mpTextureMarchDollase->AddPhase(0, 1, 1, 0, 0);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
   // A new phase adds a row to the registry window, so the sizes are worked out again. This also
   // runs after a failure, where it changes nothing that matters.
   Layout();
}

//------------------------------------------------------------------------------
// WXTexturePhaseMarchDollase

WXTexturePhaseMarchDollase::WXTexturePhaseMarchDollase(wxWindow* parent,
                                                       TexturePhaseMarchDollase* phase,
                                                       TextureMarchDollase* texture)
    : WXQuilObjBasic(parent), mpTexturePhaseMarchDollase(phase),
      mpSizer(new wxBoxSizer(wxHORIZONTAL))
{
   DebugMessage(6, "WXTexturePhaseMarchDollase::WXTexturePhaseMarchDollase()");
   texture->RefinableObj::Print();
   // The values are members of the phase, but their parameters belong to the texture, which finds
   // each one by the member's address. The texture passed in must therefore be the one that holds
   // this phase.
   const std::pair<const char*, REAL*> fields[] = {{"fraction", &phase->mFraction},
                                                   {"March Coeff.", &phase->mMarchCoeff},
                                                   {"H", &phase->mH},
                                                   {"K", &phase->mK},
                                                   {"L", &phase->mL}};
   for (const auto& field : fields)
   {
      WXFieldRefPar* parField =
          new WXFieldRefPar(this, field.first, &texture->GetPar(field.second), kNarrowFieldWidth);
      mpSizer->Add(parField, 0, wxALIGN_CENTER_VERTICAL);
      mList.Add(parField);
   }
   // From here on the window owns the sizer, which is why the destructor does not delete it.
   SetSizer(mpSizer);
   QuilUpdate();
   Layout();
}

WXTexturePhaseMarchDollase::~WXTexturePhaseMarchDollase()
{
   // The phase may already point to another window, and that link must not be cleared by this
   // row's end. The cast compares the pointers as the same base type. The phase must still be
   // alive when its row is destroyed.
   if (mpTexturePhaseMarchDollase->WXGet() == static_cast<QuilPeer*>(this))
      mpTexturePhaseMarchDollase->WXNotifyDelete();
}

// Goes straight to the fields. It does not notify the windows above, since the refresh comes from
// them.
void WXTexturePhaseMarchDollase::QuilUpdate()
{
   mList.QuilUpdate();
}

void WXTexturePhaseMarchDollase::UpdateUI()
{
   mList.UpdateUI();
}

// Works from the inside out: the fields' sizes set the row, the row is fitted around them, and
// then the parent is laid out. Fitting before the parent's turn matters, because the parent reads
// the row's new size.
bool WXTexturePhaseMarchDollase::Layout()
{
   // Makes each field's present size its minimum in the sizer, so a field that has grown since it
   // was added is not squeezed back.
   for (long i = 0; i < mList.GetNb(); ++i)
      mpSizer->SetItemMinSize(mList.Get(i), mList.Get(i)->GetSize());
   mpSizer->Layout();
   mpSizer->Fit(this);
   // The registry window around the row takes its new size into account
   // and climbs on.
   if (wxWindow* parent = GetParent()) parent->Layout();
   // The base class is named explicitly, as a plain Layout() would call this override again
   // without end.
   return wxWindow::Layout();
}
} // namespace Quilmore
