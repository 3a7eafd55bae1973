#ifndef QUILMORE_GUI_WXPOWDERPATTERNCOMPONENTS_H
#define QUILMORE_GUI_WXPOWDERPATTERNCOMPONENTS_H

// The windows of a powder pattern's components, inside the pattern
// window's component registry: an interpolated background
// (WXPowderPatternBackground), a crystalline phase
// (WXPowderPatternDiffraction) with its March-Dollase texture
// (WXTextureMarchDollase) and one row per texture phase
// (WXTexturePhaseMarchDollase).

#include "gui/wxQuil.h"
#include "gui/wxRefinableObj.h"

class wxBoxSizer;

namespace Quilmore
{
class PowderPatternBackground;
class PowderPatternDiffraction;
class TextureMarchDollase;
class TexturePhaseMarchDollase;
class WXFieldChoice;

class WXPowderPatternBackground : public WXRefinableObj
{
public:
   WXPowderPatternBackground(wxWindow* parent, PowderPatternBackground* background);
   void OnMenuImportUserBackground(wxCommandEvent& event);

private:
   PowderPatternBackground* mpPowderPatternBackground;
};

class WXPowderPatternDiffraction : public WXRefinableObj
{
public:
   WXPowderPatternDiffraction(wxWindow* parent, PowderPatternDiffraction* phase);
   // The crystal's name on the crystal button, then the fields.
   void UpdateUI() override;
   void OnChangeCrystal(wxCommandEvent& event);
   void OnMenuSaveHKLFcalc(wxCommandEvent& event);

   WXFieldChoice* GetCrystalField() const { return mpFieldCrystal; }
   WXRefinableObj* GetTextureWindow() const { return mpTextureWindow; }
   const std::vector<WXFieldRefPar*>& GetProfileFields() const { return mProfileFields; }

private:
   void AddProfileFields();

   PowderPatternDiffraction* mpPowderPatternDiffraction;
   WXFieldChoice* mpFieldCrystal;
   std::vector<WXFieldRefPar*> mProfileFields;
   WXRefinableObj* mpTextureWindow;
};

class WXTextureMarchDollase : public WXRefinableObj
{
public:
   WXTextureMarchDollase(wxWindow* parent, TextureMarchDollase* texture);
   void OnAddTexturePhase(wxCommandEvent& event);
   WXQuilObj* GetPhaseRegistryWindow() const { return mpPhaseRegistryWindow; }

private:
   TextureMarchDollase* mpTextureMarchDollase;
   WXQuilObj* mpPhaseRegistryWindow;
};

// One texture phase in a row: fraction, March coefficient, H, K, L. It
// refreshes only through the windows above it.
class WXTexturePhaseMarchDollase : public WXQuilObjBasic
{
public:
   WXTexturePhaseMarchDollase(wxWindow* parent, TexturePhaseMarchDollase* phase,
                              TextureMarchDollase* texture);
   // Tells the phase, if it still points to this row.
   ~WXTexturePhaseMarchDollase() override;
   // The fields take the values; nothing is posted or written here.
   void QuilUpdate() override;
   void UpdateUI() override;
   bool Layout() override;
   const WXQuilObjBasicList& GetChildList() const { return mList; }

private:
   TexturePhaseMarchDollase* mpTexturePhaseMarchDollase;
   wxBoxSizer* mpSizer;
   WXQuilObjBasicList mList;
};
} // namespace Quilmore

#endif
