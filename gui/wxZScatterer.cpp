/*
 * Builds the windows of a Z-matrix molecule and of its rows, and turns menu commands into calls on
 * the molecule. Each row window derives its fields from the row's place in the molecule, and
 * rebuilds them on the GUI thread when the parameter list has changed. The molecule's window adds
 * an orientation row and the registry window of its rows to the scatterer window. Its commands
 * collect their answers in dialogs first and change the molecule only when these are complete;
 * angles are typed in degrees and passed on in radians.
 */
#include "gui/wxZScatterer.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/SafeFileWrite.h"
#include "gui/WXControlWrites.h"
#include "gui/WXQuilDialogs.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"
#include "model/ZAtom.h"
#include "model/ZScatterer.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>

#include <fstream>

namespace Quilmore
{
namespace
{
constexpr int kRowNameWidth = 80;
constexpr int kRowPowerWidth = 60;
constexpr int kCoordinateFieldWidth = 50;
// Pi / 180, for values typed in degrees: 110 becomes about 1.92 radians.
constexpr REAL kDegreeToRadian = 0.017453292519943295f;

// The prompts of the relative-limit commands, by menu id.
struct RelativeLimitCommand
{
   int menuId;
   const char* prompt;
   const char* title;
   const RefParType* type;
   bool isAngle; // the limit is typed in degrees
};

const char* const kShiftInAngstroems =
    "Enter maximum shift in Angstroems\n The limits are taken symmetrically around current "
    "position:\n X0-l < X < X0+l ";
const char* const kShiftInDegrees =
    "Enter maximum shift in Degrees\n The limits are taken symmetrically around current "
    "position:\n X0-l < X < X0+l ";

// The table is built on the first call, not at program start, so it copies the global type
// pointers as they stand by then. An id outside the table gives null, which the caller treats like
// a cancelled command.
const RelativeLimitCommand* FindRelativeLimitCommand(int menuId)
{
   static const RelativeLimitCommand commands[] = {
       {ID_ZSCATT_MENU_PAR_LIMITS_BOND, kShiftInAngstroems, "Set limits (relative) for bondlengths",
        gpRefParTypeBondLengths, false},
       {ID_ZSCATT_MENU_PAR_LIMITS_ANGLE, kShiftInDegrees, "Set limits (relative) for bond angles",
        gpRefParTypeBondAngles, true},
       {ID_ZSCATT_MENU_PAR_LIMITS_DIHEDRAL, kShiftInDegrees,
        "Set limits (relative) for dihedral angles", gpRefParTypeDihedralAngles, true}};
   for (const RelativeLimitCommand& command : commands)
      if (command.menuId == menuId) return &command;
   return nullptr;
}

// The name edited in place by the row's name field: the row is not const,
// only its accessor is.
std::string& EditableName(ZAtom& row)
{
   return const_cast<std::string&>(row.GetName());
}
} // namespace

//------------------------------------------------------------------------------
// WXZAtom

WXZAtom::WXZAtom(wxWindow* parent, ZAtom* row)
    : WXQuilObjBasic(parent), mpZAtom(row), mpSizer(new wxBoxSizer(wxHORIZONTAL)),
      mpFieldName(nullptr), mpFieldScattPower(nullptr),
      mCoordinateFields(*this, *mpSizer, mList, row->GetZScatterer(), kCoordinateFieldWidth)
{
   DebugMessageEnter(6, "WXZAtom::WXZAtom()");
   SetAutoLayout(false);
   // The name field edits the row's own string and is not put in mList, so QuilUpdate, UpdateUI
   // and Layout each have to handle it separately.
   mpFieldName = new WXFieldString(this, EditableName(*row), ID_WXZATOM_NAME, kRowNameWidth);
   mpSizer->Add(mpFieldName, 0, wxALIGN_CENTER_VERTICAL);
   mpFieldScattPower = new WXFieldChoice(this, ID_WXZATOM_SCATTPOW, "Type:", kRowPowerWidth);
   mpSizer->Add(mpFieldScattPower, 0, wxALIGN_CENTER_VERTICAL);
   mList.Add(mpFieldScattPower);
   mCoordinateFields.Rebuild(CoordinateFieldSpecs());
   SetSizer(mpSizer);
   Bind(wxEVT_BUTTON, &WXZAtom::OnChangeScattPow, this, ID_WXZATOM_SCATTPOW);
   QuilUpdate();
   Layout();
   DebugMessageLeave(6, "WXZAtom::WXZAtom()");
}

WXZAtom::~WXZAtom()
{
   mCoordinateFields.ForgetParametersIfStale();
   // The row is told only if this is still its window; a row that has since been given another one
   // must not lose it.
   if (mpZAtom->WXGet() == static_cast<QuilPeer*>(this)) mpZAtom->WXNotifyDelete();
}

// The row's index decides which fields it has, and is also the rank of its parameters. Row 0 has
// none, row 1 a bond length, row 2 a bond length and an angle (both of rank 2), and from row 3 on
// there is a dihedral angle too. Parameters not yet in the list are skipped by Rebuild.
std::vector<WXRefParFieldRow::FieldSpec> WXZAtom::CoordinateFieldSpecs() const
{
   const ZScatterer& molecule = mpZAtom->GetZScatterer();
   const ObjRegistry<ZAtom>& rows = molecule.GetZAtomRegistry();
   const long i = rows.Find(*mpZAtom);
   std::vector<WXRefParFieldRow::FieldSpec> specs;
   // Each row has one parameter of each kind, in the order of the rows.
   const auto nameOfRow = [&rows](long index) { return rows.GetObj(index).GetName(); };
   if (i > 0)
      specs.push_back(
          {"Bond(w/" + nameOfRow(mpZAtom->GetZBondAtom()) + ")", gpRefParTypeBondLengths, i});
   if (i > 1)
      specs.push_back(
          {"Angle(w/" + nameOfRow(mpZAtom->GetZAngleAtom()) + ")", gpRefParTypeBondAngles, i});
   if (i > 2)
      specs.push_back({"DihedralAngle(w/" + nameOfRow(mpZAtom->GetZDihedralAngleAtom()) + ")",
                       gpRefParTypeDihedralAngles, i});
   return specs;
}

void WXZAtom::FollowParameterList()
{
   if (mCoordinateFields.IsCurrent()) return;
   mCoordinateFields.Rebuild(CoordinateFieldSpecs());
   Layout();
   // A second layout runs from the event loop, after the events now pending. wxWidgets drops a
   // window's pending calls when the window is destroyed, so the captured pointer is not used
   // after that.
   CallAfter([this]() { Layout(); });
}

void WXZAtom::QuilUpdate()
{
   DebugMessage(6, "WXZAtom::QuilUpdate()");
   // Rebuilding creates and destroys windows, which only the GUI thread may do. Another thread
   // posts an update and returns before mList could read parameters that may be deleted; UpdateUI
   // then does the rebuild.
   if (!mCoordinateFields.IsCurrent())
   {
      if (!IsGuiThread())
      {
         PostUpdateUI();
         return;
      }
      FollowParameterList();
   }
   mList.QuilUpdate();
   mpFieldName->QuilUpdate();
}

void WXZAtom::UpdateUI()
{
   // Must come first: the list updated next would otherwise read fields bound to an old parameter
   // list.
   FollowParameterList();
   mList.UpdateUI();
   mpFieldName->UpdateUI();
   mpFieldScattPower->SetValue(ScatteringPowerLabel(mpZAtom->GetScatteringPower()));
}

// Sizes travel outwards: the fields' current sizes become their minimum sizes, this window is
// fitted around them, and the parent's sizer then learns the new size before the parent lays
// itself out.
bool WXZAtom::Layout()
{
   DebugMessage(3, "WXZAtom::Layout()");
   for (long i = 0; i < mList.GetNb(); ++i)
      mpSizer->SetItemMinSize(mList.Get(i), mList.Get(i)->GetSize());
   mpSizer->SetItemMinSize(mpFieldName, mpFieldName->GetSize());
   mpSizer->Fit(this);
   // The qualified call runs the plain wxWidgets layout; an unqualified one would re-enter this
   // override without end.
   wxWindow::Layout();
   wxWindow* parent = GetWXParent();
   if (parent == nullptr) return true;
   if (wxSizer* parentSizer = parent->GetSizer())
   {
      parentSizer->SetItemMinSize(this, GetSize());
      // A parent that is not a WXQuilObj is fitted here, while a WXQuilObj is left to its own
      // Layout, called just below.
      if (dynamic_cast<WXQuilObj*>(parent) == nullptr) parentSizer->Fit(parent);
   }
   parent->Layout();
   return true;
}

void WXZAtom::OnChangeScattPow(wxCommandEvent&)
{
   DebugMessage(6, "WXAtom::OnChangeScattPow()");
   WXQuilValidateAllUserInput();
   const Crystal* crystal = mpZAtom->GetZScatterer().GetCrystal();
   // The choices come from the crystal's registry, so a molecule outside a crystal has nothing to
   // offer and the command ends quietly.
   if (crystal == nullptr) return;
   int choice = 0;
   const ScatteringPower* power = WXDialogChooseFromRegistry(
       crystal->GetScatteringPowerRegistry(), this, "Choose a new Scattering Power", choice);
   if (power == nullptr) return;
   mpZAtom->SetScatteringPower(power);
   QuilUpdate();
   UpdateUI();
}

//------------------------------------------------------------------------------
// WXZScatterer

WXZScatterer::WXZScatterer(wxWindow* parent, ZScatterer* molecule)
    : WXScatterer(parent, molecule), mpZScatterer(molecule),
      mpOrientationSizer(new wxBoxSizer(wxHORIZONTAL)),
      mOrientationFields(*this, *mpOrientationSizer, mList, *molecule, kCoordinateFieldWidth),
      mpWXZAtomRegistry(nullptr)
{
   DebugMessage(6, "WXZScatterer::WXZScatterer()");
   AddMenus();
   molecule->RefinableObj::Print();
   mpSizer->Add(mpOrientationSizer, 0, 0, 0);
   // The base constructor filled only the position row, as its virtual call could not reach this
   // class yet. The three angles share one parameter type, so the rank alone tells them apart.
   mOrientationFields.Rebuild({{"Phi:", gpRefParTypeOrientation, 0},
                               {"Chi:", gpRefParTypeOrientation, 1},
                               {"Psi:", gpRefParTypeOrientation, 2}});
   // The cast gives null if no window of the expected kind was created; the molecule's window then
   // goes without its list of rows, and GetZAtomRegistryWindow returns null.
   mpWXZAtomRegistry = dynamic_cast<WXQuilObj*>(molecule->GetZAtomRegistry().WXCreate(this));
   if (mpWXZAtomRegistry != nullptr)
   {
      mpSizer->Add(mpWXZAtomRegistry, 0, 0, 0);
      mList.Add(mpWXZAtomRegistry);
   }
   LetUpdateUIClimb();
   QuilUpdate();
   Layout();
}

WXZScatterer::~WXZScatterer()
{
   // Deals with the orientation row only; the base destructor runs next and does the same for the
   // position row.
   mOrientationFields.ForgetParametersIfStale();
}

void WXZScatterer::AddMenus()
{
   mpMenuBar->AddMenu("File", ID_ZSCATT_MENU_FILE);
   mpMenuBar->AddMenuItem(ID_ZSCATT_MENU_FILE, ID_ZSCATT_MENU_FILE_IMPORT_FHZ,
                          "Import Fenske-Hall Zmatrix", "", false);
   mpMenuBar->AddMenuItem(ID_ZSCATT_MENU_FILE, ID_ZSCATT_MENU_FILE_EXPORT_FHZ,
                          "Save as Fenske-Hall Zmatrix", "", false);
   mpMenuBar->AddMenu("Parameters", ID_REFOBJ_MENU_PAR);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_FIXALL, "Fix all", "", false);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_UNFIXALL, "Unfix all", "", false);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_RANDOMIZE,
                          "Randomize Configuration", "", false);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_ZSCATT_MENU_PAR_LIMITS_BOND,
                          "Set limits (relative) on all bondlengths", "", false);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_ZSCATT_MENU_PAR_LIMITS_ANGLE,
                          "Set limits (relative) on all bond angles", "", false);
   mpMenuBar->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_ZSCATT_MENU_PAR_LIMITS_DIHEDRAL,
                          "Set limits (relative) on all dihedral angles", "", false);
   mpMenuBar->AddMenu("Atom", ID_ZSCATT_MENU_ATOM);
   mpMenuBar->AddMenuItem(ID_ZSCATT_MENU_ATOM, ID_ZSCATT_MENU_ATOM_ADD, "Add an Atom", "", false);
   mpMenuBar->AddMenuItem(ID_ZSCATT_MENU_ATOM, ID_ZSCATT_MENU_ATOM_CHANGEPIVOT, "Change Pivot Atom",
                          "", false);

   Bind(wxEVT_MENU, &WXRefinableObj::OnMenuRandomizeConfiguration, this,
        ID_REFOBJ_MENU_PAR_RANDOMIZE);
   // Binds the whole id range from bond to dihedral to one handler, which looks up the command by
   // id. The three limit ids must stay together in that order, or a command would fall outside the
   // range.
   Bind(wxEVT_MENU, &WXZScatterer::OnMenuSetLimits, this, ID_ZSCATT_MENU_PAR_LIMITS_BOND,
        ID_ZSCATT_MENU_PAR_LIMITS_DIHEDRAL);
   Bind(wxEVT_MENU, &WXZScatterer::OnMenuAddZAtom, this, ID_ZSCATT_MENU_ATOM_ADD);
   Bind(wxEVT_MENU, &WXZScatterer::OnMenuChangePivotAtom, this, ID_ZSCATT_MENU_ATOM_CHANGEPIVOT);
   Bind(wxEVT_MENU, &WXZScatterer::OnMenuImportZMatrix, this, ID_ZSCATT_MENU_FILE_IMPORT_FHZ);
   Bind(wxEVT_MENU, &WXZScatterer::OnMenuExportZMatrix, this, ID_ZSCATT_MENU_FILE_EXPORT_FHZ);
}

// One stale row is enough to make the window stale. RebuildParameterFields then goes through both
// rows, and a row whose parameters and labels are unchanged keeps its fields.
bool WXZScatterer::AreParameterFieldsCurrent() const
{
   return WXScatterer::AreParameterFieldsCurrent() && mOrientationFields.IsCurrent();
}

void WXZScatterer::RebuildParameterFields()
{
   WXScatterer::RebuildParameterFields();
   mOrientationFields.Rebuild({{"Phi:", gpRefParTypeOrientation, 0},
                               {"Chi:", gpRefParTypeOrientation, 1},
                               {"Psi:", gpRefParTypeOrientation, 2}});
}

// The choice is the position of the chosen row in the registry. On cancel, the caller's value is
// left untouched.
bool WXZScatterer::AskReference(const std::string& message, long& row)
{
   int choice = 0;
   if (WXDialogChooseFromRegistry(mpZScatterer->GetZAtomRegistry(), this, message, choice) ==
       nullptr)
      return false;
   row = choice;
   return true;
}

// The number of existing rows decides what is asked: with none only the atom type, with one also
// the bond, with two the angle, with three or more the dihedral angle. What is not asked keeps its
// default of 0, and the first cancelled dialog ends the series.
bool WXZScatterer::AskNewRow(NewRow& row)
{
   Crystal* crystal = mpZScatterer->GetCrystal();
   if (crystal == nullptr) return false;
   int choice = 0;
   row.power = WXDialogChooseFromRegistry(crystal->GetScatteringPowerRegistry(), this,
                                          "Choose an atom type (ScatteringPower):", choice);
   if (row.power == nullptr) return false;
   const long nbRows = mpZScatterer->GetNbZAtom();
   if (nbRows > 0 &&
       !(AskReference("Choose the bonded atom", row.bondAtom) &&
         AskNumber(this, "Enter bond length (Angstroems)", "Bond length", "1.5", row.bondLength)))
      return false;
   if (nbRows > 1 &&
       !(AskReference("Angle Atom", row.angleAtom) &&
         AskNumber(this, "Enter bond angle (degrees)", "Bond Angle", "110", row.angle)))
      return false;
   if (nbRows > 2 &&
       !(AskReference("Dihedral angle Atom", row.dihedAtom) &&
         AskNumber(this, "Enter dihedral angle (degrees)", "Dihedral Angle", "0", row.dihed)))
      return false;
   return true;
}

// Compares only references that were asked for, since the others are all 0 and would look like
// duplicates. With one row, bond atom 0 and angle atom 0 are accepted; with two rows, choosing row
// 1 for both is refused.
bool WXZScatterer::AreReferencesDistinct(const NewRow& row) const
{
   const long nbRows = mpZScatterer->GetNbZAtom();
   if (nbRows > 1 && row.bondAtom == row.angleAtom) return false;
   if (nbRows > 2 && (row.bondAtom == row.dihedAtom || row.angleAtom == row.dihedAtom))
      return false;
   return true;
}

void WXZScatterer::OnMenuAddZAtom(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXZScatterer::OnMenuAddZAtom()");
   WXQuilValidateAllUserInput();
   NewRow row;
   if (!AskNewRow(row))
   {
      DebugMessageLeave(6, "WXZScatterer::OnMenuAddZAtom():Cancelled");
      return;
   }
   if (!AreReferencesDistinct(row))
   {
      ShowWhooops(this, "Bond, angle an dihedral atoms *must* be different");
      DebugMessageLeave(6, "WXZScatterer::OnMenuAddZAtom():Cancelled");
      return;
   }
   // The name is the power's name and the next component number: "C" in a molecule of 4 components
   // gives "C5".
   const std::string name =
       row.power->GetName() + std::to_string(mpZScatterer->GetNbComponent() + 1);
   mpZScatterer->AddAtom(name, row.power, row.bondAtom, row.bondLength, row.angleAtom,
                         row.angle * kDegreeToRadian, row.dihedAtom, row.dihed * kDegreeToRadian,
                         1.0f);
   QuilUpdate();
   DebugMessageLeave(6, "WXZScatterer::OnMenuAddZAtom()");
}

void WXZScatterer::OnMenuSetLimits(wxCommandEvent& event)
{
   DebugMessageEnter(6, "WXZScatterer::OnMenuSetLimits()");
   WXQuilValidateAllUserInput();
   const RelativeLimitCommand* command = FindRelativeLimitCommand(event.GetId());
   REAL limit = 0;
   if (command == nullptr || !AskNumber(this, command->prompt, command->title, ".1", limit))
   {
      DebugMessageLeave(6, "WXZScatterer::OnMenuSetLimits():Cancelled");
      return;
   }
   // Written as a negation so that a NaN is refused along with zero and negative numbers.
   if (!(limit > 0))
   {
      ShowWhooops(this, "Limit must be > 0 !");
      DebugMessageLeave(6, "WXZScatterer::OnMenuSetLimits()");
      return;
   }
   if (command->isAngle) limit *= kDegreeToRadian;
   // The limit is applied on both sides of the current value: 10 typed for angles gives about
   // -0.1745 to +0.1745 radians, while a bond length limit is passed as typed.
   mpZScatterer->SetLimitsRelative(command->type, -limit, limit);
   DebugMessageLeave(6, "WXZScatterer::OnMenuSetLimits()");
}

void WXZScatterer::OnMenuChangePivotAtom(wxCommandEvent&)
{
   DebugMessage(6, "WXZScatterer::OnMenuChangePivotAtom()");
   WXQuilValidateAllUserInput();
   long pivot = 0;
   // The position picked in the list of rows is passed on as the pivot index; cancelling leaves
   // the pivot as it was.
   if (!AskReference("Choose the new Pivot atom", pivot)) return;
   mpZScatterer->SetPivotAtomIndex(pivot);
}

bool WXZScatterer::ChooseFenskeHallFile(long style, std::string& path)
{
   return GetQuilDialogs().ChooseFile(this, "Choose a file", "*.fhz", style, path);
}

void WXZScatterer::OnMenuImportZMatrix(wxCommandEvent&)
{
   DebugMessage(6, "WXZScatterer::OnMenuImportZMatrix()");
   std::string path;
   if (!ChooseFenskeHallFile(wxFD_OPEN | wxFD_FILE_MUST_EXIST, path)) return;
   // The file is opened before the molecule is touched, so one that cannot be read raises the
   // exception and leaves the rows unchanged.
   std::ifstream file(path);
   if (!file)
      throw QuilmoreException(
          "WXZScatterer::OnMenuImportZMatrix() : Error opening file for input:" + path);
   mpZScatterer->ImportFenskeHallZMatrix(file);
   // The new rows' windows take their fields.
   QuilUpdate();
}

void WXZScatterer::OnMenuExportZMatrix(wxCommandEvent&)
{
   DebugMessage(6, "WXZScatterer::OnMenuExportZMatrix()");
   std::string path;
   // The file chosen may hold another molecule: the user is asked before
   // it is replaced.
   if (!ChooseFenskeHallFile(wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path)) return;
   // The molecule writes to the stream it is handed, not to a file opened here. Failure comes back
   // as text, empty on success, and is turned into an exception that names the path.
   const std::string failure = SafeFileWrite(path, [this](std::ostream& file)
                                             { mpZScatterer->ExportFenskeHallZMatrix(file); });
   if (!failure.empty())
      throw QuilmoreException("WXZScatterer::OnMenuExportZMatrix() : Error writing file:" + path +
                              ": " + failure);
}
} // namespace Quilmore
