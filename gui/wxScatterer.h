#ifndef QUILMORE_GUI_WXSCATTERER_H
#define QUILMORE_GUI_WXSCATTERER_H

// The window of any scatterer (WXScatterer: its position and occupancy),
// the base of the atom and Z-matrix windows, and the row of parameter
// fields that these windows keep bound to their object's parameters.

#include <string>
#include <utility>
#include <vector>

#include "gui/wxRefinableObj.h"
#include "refinable/RefinableObjClock.h"

class wxBoxSizer;

namespace Quilmore
{
class RefParType;
class Scatterer;
class ScatteringPower;

// What a scatterer's power button shows: the power's name, or "Dummy" for
// an atom or Z-matrix row without a power.
std::string ScatteringPowerLabel(const ScatteringPower* power);

// The rank-th parameter (0 for the first) of the object whose type is
// exactly type, or null. Each scatterer has one parameter of each position
// type and its own occupancy first among those of type "Occupancy"; a
// Z-matrix molecule has one bond length, angle and dihedral angle per row,
// in the order of its rows.
RefinablePar* FindParOfType(RefinableObj& object, const RefParType* type, long rank = 0);

// A row of parameter fields that stays bound to live parameters: when the
// object rebuilds its parameter list (its GetRefParListClock is newer than
// the fields), the parameters the fields showed may be deleted, so the
// window rebuilds the fields before anything reads them.
class WXRefParFieldRow
{
public:
   // Where one field's parameter is found (FindParOfType) and its label.
   struct FieldSpec
   {
      std::string label;
      const RefParType* type;
      long rank;
   };

   // The fields are made in owner, appended to sizer (a horizontal row,
   // each centred) and to list.
   WXRefParFieldRow(wxWindow& owner, wxBoxSizer& sizer, WXQuilObjBasicList& list,
                    RefinableObj& object, int fieldWidth);

   // False once the object's parameter list changed after the fields were
   // made (any thread).
   bool IsCurrent() const;
   // Replaces the fields by those of specs whose parameters exist, each
   // filled from its parameter (GUI thread).
   void Rebuild(const std::vector<FieldSpec>& specs);
   // Fields on a rebuilt list forget their parameters (for the owner's
   // destructor: the fields die after it).
   void ForgetParametersIfStale();
   const std::vector<WXFieldRefPar*>& GetFields() const { return mFields; }

private:
   // True when the fields show these parameters, in order, with these
   // labels: a parameter found alive is the one its field shows, whatever
   // became of the list around it.
   bool AreTheFieldsOf(const std::vector<std::pair<const FieldSpec*, RefinablePar*>>& found) const;
   void DestroyFields();

   wxWindow& mOwner;
   wxBoxSizer& mSizer;
   WXQuilObjBasicList& mList;
   RefinableObj& mObject;
   int mFieldWidth;
   std::vector<WXFieldRefPar*> mFields;
   RefinableObjClock mClockFields;
};

// The window of a scatterer: name, options, and the fields "x:", "y:",
// "z:" and "Occup:" of its position and occupancy.
class WXScatterer : public WXRefinableObj
{
public:
   WXScatterer(wxWindow* parent, Scatterer* scatterer);
   ~WXScatterer() override;

   Scatterer* GetScatterer() const { return mpScatterer; }
   const std::vector<WXFieldRefPar*>& GetPositionFields() const
   {
      return mPositionFields.GetFields();
   }

protected:
   // The position fields follow the scatterer's parameter list; derived
   // windows with more such fields extend these.
   bool AreParameterFieldsCurrent() const override;
   void RebuildParameterFields() override;

   Scatterer* mpScatterer;

private:
   wxBoxSizer* mpPositionSizer;
   WXRefParFieldRow mPositionFields;
};
} // namespace Quilmore

#endif
