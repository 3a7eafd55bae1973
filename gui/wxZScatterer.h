#ifndef QUILMORE_GUI_WXZSCATTERER_H
#define QUILMORE_GUI_WXZSCATTERER_H

// The windows of a molecule described by a Z-matrix: the molecule's
// window (WXZScatterer: position, orientation, Fenske-Hall files, relative
// limits, new rows, pivot) and the window of one row (WXZAtom: its name,
// atom type, and the bond length, angle and dihedral angle it has).

#include <string>
#include <vector>

#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxScatterer.h"

class wxBoxSizer;
class wxCommandEvent;

namespace Quilmore
{
class RefParType;
class WXFieldChoice;
class WXFieldString;
class ZAtom;
class ZScatterer;

// The rows of a molecule are offered in a dialog of the library's size.
template <> struct ChooseFromRegistryKeepsDefaultSize<ZAtom> : std::true_type
{
};

// The window of one Z-matrix row. Its update-UI event climbs to the
// enclosing crystal window.
class WXZAtom : public WXQuilObjBasic
{
public:
   WXZAtom(wxWindow* parent, ZAtom* row);
   // Tells the row, if it still points to this window.
   ~WXZAtom() override;
   void QuilUpdate() override;
   void UpdateUI() override;
   bool Layout() override;
   void OnChangeScattPow(wxCommandEvent& event);

   ZAtom* GetZAtom() const { return mpZAtom; }
   WXFieldString* GetNameField() const { return mpFieldName; }
   WXFieldChoice* GetScatteringPowerField() const { return mpFieldScattPower; }
   // The bond length, angle and dihedral angle fields the row has.
   const std::vector<WXFieldRefPar*>& GetCoordinateFields() const
   {
      return mCoordinateFields.GetFields();
   }

private:
   // The fields follow the molecule's parameter list, which gets the row's
   // parameters only after the row (and so this window) exists.
   void FollowParameterList();
   std::vector<WXRefParFieldRow::FieldSpec> CoordinateFieldSpecs() const;

   ZAtom* mpZAtom;
   wxBoxSizer* mpSizer;
   WXQuilObjBasicList mList;
   WXFieldString* mpFieldName;
   WXFieldChoice* mpFieldScattPower;
   WXRefParFieldRow mCoordinateFields;
};

// The window of a Z-matrix molecule (a polyhedron's too).
class WXZScatterer : public WXScatterer
{
public:
   WXZScatterer(wxWindow* parent, ZScatterer* molecule);
   ~WXZScatterer() override;

   void OnMenuAddZAtom(wxCommandEvent& event);
   void OnMenuSetLimits(wxCommandEvent& event);
   void OnMenuChangePivotAtom(wxCommandEvent& event);
   void OnMenuImportZMatrix(wxCommandEvent& event);
   void OnMenuExportZMatrix(wxCommandEvent& event);

   const std::vector<WXFieldRefPar*>& GetOrientationFields() const
   {
      return mOrientationFields.GetFields();
   }
   WXQuilObj* GetZAtomRegistryWindow() const { return mpWXZAtomRegistry; }

protected:
   bool AreParameterFieldsCurrent() const override;
   void RebuildParameterFields() override;

private:
   void AddMenus();
   // The references and values of a new row, asked in turn; false when
   // the user cancelled or they were refused.
   struct NewRow
   {
      const ScatteringPower* power = nullptr;
      long bondAtom = 0, angleAtom = 0, dihedAtom = 0;
      REAL bondLength = 0, angle = 0, dihed = 0; // A, degrees, degrees
   };
   bool AskNewRow(NewRow& row);
   bool AskReference(const std::string& message, long& row);
   bool AreReferencesDistinct(const NewRow& row) const;
   bool ChooseFenskeHallFile(long style, std::string& path);

   ZScatterer* mpZScatterer;
   wxBoxSizer* mpOrientationSizer;
   WXRefParFieldRow mOrientationFields;
   WXQuilObj* mpWXZAtomRegistry;
};
} // namespace Quilmore

#endif
