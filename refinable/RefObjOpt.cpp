/*
 * Keeps the index of an option's current choice together with the owner's strings that name the
 * choices. Init binds those strings, SetChoice moves the index and clicks the clock, and WXCreate
 * and WXNotifyDelete store and drop the pointer to the choice field. Before Init there are no
 * choices, so SetChoice accepts only index 0, which is already current.
 */
#include "refinable/RefObjOpt.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/QuilPeerFactory.h"

namespace Quilmore
{
namespace
{
const std::string& EmptyOptionName()
{
   // Never destroyed, so a reference returned by GetName stays valid while the process exits.
   static const std::string* const empty = new std::string();
   return *empty;
}
} // namespace

RefObjOpt::RefObjOpt()
    : mNbChoice(0), mChoice(0), mpName(nullptr), mpChoiceNames(nullptr), mpWXFieldOption(nullptr)
{
}

RefObjOpt::~RefObjOpt() {}

void RefObjOpt::Init(int nbChoice, const std::string* name, const std::string* choiceNames)
{
   DebugMessage(5, "RefObjOpt::Init()" << (name != nullptr ? *name : std::string()));
   mNbChoice = nbChoice;
   mpName = name;
   mpChoiceNames = choiceNames;
   mChoice = 0;
}

void RefObjOpt::SetChoice(int choice)
{
   // Returning here leaves the clock alone, so a repeated choice does not look like a change.
   if (choice == mChoice) return;
   if (choice < 0 || choice >= mNbChoice)
   {
      // A file or a script can carry any index: keep the current choice.
      DebugMessageStream line;
      line << "RefObjOpt::SetChoice(): option " << GetName() << " has no choice " << choice
           << " (choices 0 to " << mNbChoice - 1 << "), keeping choice " << mChoice;
      WriteConsoleLine(line.str());
      return;
   }
   DebugMessage(5, "RefObjOpt::SetChoice()"
                       << GetName() << " to "
                       << (mpChoiceNames != nullptr ? mpChoiceNames[choice] : std::string()));
   mChoice = choice;
   mClock.Click();
}

const std::string& RefObjOpt::GetName() const
{
   return mpName != nullptr ? *mpName : EmptyOptionName();
}

const std::string& RefObjOpt::GetChoiceName(int choice) const
{
   // With 3 choices, 0 to 2 pass. Before Init the count is 0 and every index is refused.
   if (choice < 0 || choice >= mNbChoice || mpChoiceNames == nullptr)
   {
      DebugMessageStream line;
      line << "RefObjOpt::GetChoiceName(): option " << GetName() << " has no choice " << choice
           << " (choices 0 to " << mNbChoice - 1 << ") !";
      WriteConsoleLine(line.str());
      throw QuilmoreException(line.str());
   }
   return mpChoiceNames[choice];
}

QuilPeer* RefObjOpt::WXCreate(wxWindow* parent)
{
   DebugMessage(10, "RefObjOpt::WXCreate()");
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory == nullptr) return nullptr;
   // The factory's default operation returns null, so the stored field can be null here too.
   mpWXFieldOption = factory->CreateOptionField(parent, -1, *this);
   return mpWXFieldOption;
}

void RefObjOpt::WXNotifyDelete()
{
   DebugMessage(10, "RefObjOpt::WXNotifyDelete()");
   mpWXFieldOption = nullptr;
}

} // namespace Quilmore
