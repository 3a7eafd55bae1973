#ifndef QUILMORE_REFINABLE_REFOBJOPT_H
#define QUILMORE_REFINABLE_REFOBJOPT_H

#include <iosfwd>
#include <string>

#include "refinable/QuilPeer.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class XMLQuilTag;

// A setting of a model object that takes one of a fixed list of named
// choices. The option knows only the index of the current choice; its
// owner reads it and acts on it. A change clicks the option's clock.
//
// The name and the choice names belong to the owner (static strings shared
// by all objects of its class) and must outlive the option.
class RefObjOpt
{
public:
   RefObjOpt();
   virtual ~RefObjOpt();
   // Stores the choices; the choice becomes 0 and the clock is not clicked.
   void Init(int nbChoice, const std::string* name, const std::string* choiceNames);
   int GetNbChoice() const { return mNbChoice; }
   int GetChoice() const { return mChoice; }
   // Changes the choice and clicks the clock; the current index changes
   // nothing. An index outside 0 to GetNbChoice()-1 is refused: the choice
   // stays, one console line tells why, nothing is clicked.
   virtual void SetChoice(int choice);
   // The option's name (empty before Init).
   const std::string& GetName() const;
   // The name of one choice; an index outside the choices throws
   // QuilmoreException.
   const std::string& GetChoiceName(int choice) const;
   const RefinableObjClock& GetClock() const { return mClock; }

   // The "Option" XML element (defined with the XML tag code). XMLOutput
   // writes the indentation and the element, not the line end.
   void XMLOutput(std::ostream& os, int indent = 0) const;
   void XMLInput(std::istream& is, const XMLQuilTag& tag);

   // GUI side: the option's choice field, made through the peer factory with
   // field id -1 (null when no GUI is installed). The field belongs to the
   // window that holds it; the option never deletes it.
   QuilPeer* WXCreate(wxWindow* parent);
   // Forgets the field (called by the field's destructor).
   void WXNotifyDelete();
   QuilPeer* WXGet() const { return mpWXFieldOption; }

private:
   int mNbChoice;
   int mChoice;
   const std::string* mpName;
   const std::string* mpChoiceNames;
   RefinableObjClock mClock;
   QuilPeer* mpWXFieldOption;
};

} // namespace Quilmore

#endif
