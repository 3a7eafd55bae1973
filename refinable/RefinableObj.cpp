/*
 * Implements the node of the object graph that an optimiser works on: a parameter list with
 * sub-objects, clients, options, saved value sets and one GUI peer. PrepareForRefinement builds
 * the index of free parameters that GetParNotFixed and GlobalOptRandomMove read, so it must run
 * again after a parameter is added, fixed or freed. Type-wide settings, random moves and the begin
 * and end of a run recurse through the sub-objects, while parameter lookups and saved sets cover
 * this object's own list. Links between objects are recorded at both ends, which lets the
 * destructor take a dying object out of its partners' registries.
 */
#include "refinable/RefinableObj.h"

#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/QuilPeerFactory.h"

namespace Quilmore
{
namespace
{
// Growth step of the parameter list, in entries.
constexpr long kParListGrowthStep = 100;

// Writes "<operation>: index <i> out of range (0 to <count-1>) !" and throws
// the integer 0, the failure of the other lookups of the parameter list.
[[noreturn]] void ThrowIndexOutOfRange(const char* operation, long index, long count)
{
   DebugMessageStream line;
   line << operation << ": index " << index << " out of range";
   // A count of 0, or the -1 of a free-parameter index that was never built, leaves no range to
   // print.
   if (count > 0)
      line << " (0 to " << count - 1 << ") !";
   else
      line << " (none) !";
   WriteConsoleLine(line.str());
   // The thrown type is int, so a handler for std::exception does not catch it; callers need catch
   // (int) or catch (...).
   throw 0;
}

// The objects listed in a registry, copied: the walk may change the registry.
std::vector<RefinableObj*> ListedIn(const ObjRegistry<RefinableObj>& registry)
{
   std::vector<RefinableObj*> listed;
   for (long i = 0; i < registry.GetNb(); ++i)
      listed.push_back(const_cast<RefinableObj*>(&registry.GetObj(i)));
   return listed;
}

// Calls action on every parameter of obj whose type is type or lies below
// it, then does the same for every sub-object, in registry order.
template <class Action>
void ForEachParOfTypeRecursive(RefinableObj& obj, const RefParType* type, Action action)
{
   // No visited mark is kept. A sub-object reached through two parents gets the action twice, and
   // a cycle among sub-objects would recurse without end. The position passed to action counts
   // within the list of the object being walked, so it restarts at 0 for each sub-object.
   for (long i = 0; i < obj.GetNbPar(); ++i)
   {
      RefinablePar& parameter = obj.GetPar(i);
      if (parameter.GetType()->IsDescendantFromOrSameAs(type)) action(parameter, i);
   }
   ObjRegistry<RefinableObj>& subObjects = obj.GetSubObjRegistry();
   for (long i = 0; i < subObjects.GetNb(); ++i)
      ForEachParOfTypeRecursive(subObjects.GetObj(i), type, action);
}
} // namespace

// One flag for the whole process: the first RandomizeConfiguration that finds it true seeds the
// generator from the clock and clears it. Clearing it beforehand keeps a seed that was set by
// hand.
bool gRandomSeedPending = true;

// Built on first call, so an object constructed by another module's start-up code can register
// whatever the initialisation order.
ObjRegistry<RefinableObj>& GetRefinableObjRegistry()
{
   // Never destroyed: objects that die late in the process still leave it.
   static ObjRegistry<RefinableObj>* const registry =
       new ObjRegistry<RefinableObj>("Global RefinableObj registry");
   return *registry;
}

ObjRegistry<RefinableObj>& GetTopRefinableObjRegistry()
{
   static ObjRegistry<RefinableObj>* const registry =
       new ObjRegistry<RefinableObj>("Global Top RefinableObj registry");
   return *registry;
}

// These two references are bound when this module's start-up code runs. Code that may run earlier
// has to call the functions instead, as the constructors and the destructor here do.
ObjRegistry<RefinableObj>& gRefinableObjRegistry = GetRefinableObjRegistry();
ObjRegistry<RefinableObj>& gTopRefinableObjRegistry = GetTopRefinableObjRegistry();

//------------------------------------------------------------------------------
// Construction and identity

RefinableObj::RefinableObj()
    : mIsbeingRefined(false), mRandomMoveIsDone(false), mpWXCrystObj(nullptr), mNbRefPar(0),
      mMaxNbRefPar(kParListGrowthStep), mNbRefParNotFixed(-1), mDeleteRefParInDestructor(true)
{
   DebugMessage(3, "RefinableObj::RefinableObj()");
   Construct(true);
   DebugMessage(2, "RefinableObj::RefinableObj():End");
}

RefinableObj::RefinableObj(bool internalUseOnly)
    : mIsbeingRefined(false), mRandomMoveIsDone(false), mpWXCrystObj(nullptr), mNbRefPar(0),
      mMaxNbRefPar(kParListGrowthStep), mNbRefParNotFixed(-1), mDeleteRefParInDestructor(true)
{
   DebugMessage(3, "RefinableObj::RefinableObj(bool)");
   Construct(!internalUseOnly);
   DebugMessage(2, "RefinableObj::RefinableObj(bool):End");
}

// Shared by both constructors. Passing internalUseOnly as true arrives here as false and leaves
// the object out of the global registry; the rest of the set-up is the same.
void RefinableObj::Construct(bool registerGlobally)
{
   mvpRefPar.reserve(static_cast<size_t>(mMaxNbRefPar));
   if (registerGlobally) GetRefinableObjRegistry().Register(*this);
   mSubObjRegistry.SetName("Registry for sub-objects");
   mClientRegistry.SetName("Registry for Clients");
}

RefinableObj::~RefinableObj()
{
   DebugMessage(5, "RefinableObj::~RefinableObj():" << mName);
   // The window shows the parameters and options: it goes first.
   WXDelete();
   DeleteOwnedParameters();
   // Runs for objects built with internalUseOnly as well, so DeRegister has to accept an object
   // that it may not list.
   GetRefinableObjRegistry().DeRegister(*this);
   GetTopRefinableObjRegistry().DeRegister(*this);
   // The links are undone at both ends, over copies, because each step removes entries from the
   // registries being walked. A partner left with a link to this object would later call into
   // freed memory.
   for (RefinableObj* subObject : ListedIn(mSubObjRegistry))
   {
      subObject->DeRegisterClient(*this);
      subObject->mListedAsSubObjectBy.DeRegister(*this);
   }
   // RemoveSubRefObj also edits mListedAsSubObjectBy of this object, the very registry that this
   // loop was taken from.
   for (RefinableObj* user : ListedIn(mListedAsSubObjectBy))
      user->RemoveSubRefObj(*this);
   // DeRegisterClient is virtual: when the user is an OptimizationParList, this call is how its
   // optimiser learns that the object is gone.
   for (RefinableObj* user : ListedIn(mListedAsClientBy))
      user->DeRegisterClient(*this);
   for (RefinableObj* client : ListedIn(mClientRegistry))
      client->mListedAsClientBy.DeRegister(*this);
   DebugMessage(4, "RefinableObj::~RefinableObj():End");
}

const std::string& RefinableObj::GetClassName() const
{
   static const std::string* const className = new std::string("RefinableObj");
   return *className;
}

const std::string& RefinableObj::GetName() const
{
   return mName;
}

// The name is copied into the title of the sub-object registry, so a rename has to go through here
// to keep the two in step. The client registry keeps its general title.
void RefinableObj::SetName(const std::string& name)
{
   DebugMessage(6, "RefinableObj::SetName()to :" << name);
   mName = name;
   mSubObjRegistry.SetName("Registry for sub-objects of " + mName);
}

void RefinableObj::Print() const
{
   DebugMessageEnter(2, "RefinableObj::Print()");
   DebugMessageStream text;
   text << "Refinable Object:" << mName << ", with " << mNbRefPar << " parameters";
   WriteConsoleLine(text.str());
   for (long i = 0; i < mNbRefPar; ++i)
   {
      const RefinablePar& parameter = *mvpRefPar[static_cast<size_t>(i)];
      // Unused parameters are skipped but still counted, so the printed numbers are true list
      // positions and can show gaps.
      if (!parameter.IsUsed()) continue;
      DebugMessageStream line;
      // The value through its own stream: the formatter leaves its flags on
      // the stream, and the limits are written in the default format.
      DebugMessageStream value;
      value << FormatFloat(parameter.GetHumanValue(), 18, 12);
      line << "#" << i << "#" << parameter.GetName() << ": " << value.str() << " ";
      if (parameter.IsFixed())
         line << "Fixed";
      else if (parameter.IsLimited())
      {
         line << "Limited (" << parameter.GetHumanMin() << "," << parameter.GetHumanMax() << ")";
         if (parameter.IsPeriodic()) line << ",Periodic";
      }
      // Addresses are added at debug levels up to 5; they help to match a parameter with the
      // pointer given to GetPar.
      if (gDebugLevel <= 5)
      {
         line << " (at " << static_cast<const void*>(parameter.GetValuePointer()) << ")";
         if (parameter.HasClock())
            line << " (Clock at " << static_cast<const void*>(parameter.GetClock()) << ")";
      }
      WriteConsoleLine(line.str());
   }
   DebugMessageLeave(2, "RefinableObj::Print()");
}

//------------------------------------------------------------------------------
// Parameter list

void RefinableObj::AddPar(const RefinablePar& newRefPar)
{
   // The list gets its own heap copy, so the caller's parameter may go out of scope afterwards.
   AppendParPointer(new RefinablePar(newRefPar));
}

void RefinableObj::AddPar(RefinablePar* newRefPar)
{
   // The pointer itself is stored. While the list owns its parameters it will delete this one, so
   // it must come from new and have no other owner.
   AppendParPointer(newRefPar);
}

void RefinableObj::AddPar(RefinableObj& other)
{
   DebugMessage(2, "RefinableObj::AddPar(RefParList&)" << other.GetNbPar());
   if (mDeleteRefParInDestructor)
   {
      // Both objects would delete the same parameters.
      WriteConsoleLine("RefinableObj::AddPar(RefParList&): " + mName +
                       " owns its parameters and cannot share those of " + other.GetName() +
                       " (call SetParOwnership(false) first) !");
      throw 0;
   }
   // The count is read once before the loop: if other is this same object, the list grows during
   // the loop and a fresh count at each turn would never be reached.
   const long nbOtherPar = other.GetNbPar();
   for (long i = 0; i < nbOtherPar; ++i)
      AppendParPointer(&other.GetPar(i));
}

void RefinableObj::AppendParPointer(RefinablePar* parameter)
{
   DebugMessage(2, "RefinableObj::AddPar(RefPar&)");
   // Capacity grows in fixed steps: entry 101 raises it from 100 to 200. mNbRefPar has to stay
   // equal to the vector's size, since the index checks and loops rely on it.
   if (mNbRefPar == mMaxNbRefPar)
   {
      mMaxNbRefPar += kParListGrowthStep;
      mvpRefPar.reserve(static_cast<size_t>(mMaxNbRefPar));
   }
   mvpRefPar.push_back(parameter);
   ++mNbRefPar;
   // Tells holders of the list clock that the list changed. The free-parameter index is not
   // updated here, so the new entry is left out of GetParNotFixed and random moves until the next
   // PrepareForRefinement.
   mRefParListClock.Click();
}

void RefinableObj::DeleteOwnedParameters()
{
   // A borrowed list is only emptied; its parameters live on with their owner. The clear also
   // removes the dangling pointers that the deletions leave behind.
   if (mDeleteRefParInDestructor)
      for (RefinablePar* parameter : mvpRefPar)
         delete parameter;
   mvpRefPar.clear();
   mNbRefPar = 0;
}

void RefinableObj::CheckParIndex(long i) const
{
   if (i < 0 || i >= mNbRefPar) ThrowIndexOutOfRange("RefinableObj::GetPar(i)", i, mNbRefPar);
}

RefinablePar& RefinableObj::GetParAt(long i)
{
   CheckParIndex(i);
   return *mvpRefPar[static_cast<size_t>(i)];
}

const RefinablePar& RefinableObj::GetParAt(long i) const
{
   CheckParIndex(i);
   return *mvpRefPar[static_cast<size_t>(i)];
}

// Searches by the address of the value and returns -1 when nothing matches. The walk runs from the
// end and does not stop at the first hit, so that a second parameter on the same value is noticed:
// with hits at 2 and 5 it returns 5 and writes a console line.
long RefinableObj::FindPar(const REAL* valueAddress) const
{
   long found = -1;
   bool duplicate = false;
   for (long i = mNbRefPar - 1; i >= 0; --i)
   {
      if (mvpRefPar[static_cast<size_t>(i)]->GetValuePointer() != valueAddress) continue;
      if (found == -1)
         found = i;
      else
         duplicate = true;
   }
   if (duplicate)
   {
      DebugMessageStream line;
      line << "RefinableObj::FindPar(*f) : "
           << "found duplicate refinable variable name ! This *cannot* be !!"
           << static_cast<const void*>(valueAddress);
      WriteConsoleLine(line.str());
   }
   return found;
}

void RefinableObj::ReportParNotFound(const REAL* valueAddress) const
{
   DebugMessageStream line;
   line << "RefinableObj::GetPar(*f):Cannot find parameter :"
        << static_cast<const void*>(valueAddress);
   WriteConsoleLine(line.str());
   // The whole list is printed before the throw, so the console shows which parameters the object
   // does hold.
   Print();
   throw 0;
}

RefinablePar& RefinableObj::GetPar(const REAL* valueAddress)
{
   const long position = FindPar(valueAddress);
   // ReportParNotFound ends in a throw, so the position used below is never -1.
   if (position == -1) ReportParNotFound(valueAddress);
   return *mvpRefPar[static_cast<size_t>(position)];
}

const RefinablePar& RefinableObj::GetPar(const REAL* valueAddress) const
{
   const long position = FindPar(valueAddress);
   if (position == -1) ReportParNotFound(valueAddress);
   return *mvpRefPar[static_cast<size_t>(position)];
}

// Fills the index with the list positions of parameters that are used and not fixed. With 5
// parameters, number 1 fixed and number 3 unused, it holds 0, 2, 4 and the count becomes 3; the
// entries after the count have no meaning. It covers this object alone, and fixing or freeing a
// parameter later shows only after another call.
void RefinableObj::PrepareForRefinement() const
{
   DebugMessage(5, "RefinableObj::PrepareForRefinement()");
   mRefparNotFixedIndex.resize(mNbRefPar);
   long* notFixedIndex = mRefparNotFixedIndex.rawData();
   long count = 0;
   for (long i = 0; i < mNbRefPar; ++i)
   {
      const RefinablePar& parameter = *mvpRefPar[static_cast<size_t>(i)];
      if (!parameter.IsFixed() && parameter.IsUsed()) notFixedIndex[count++] = i;
   }
   mNbRefParNotFixed = count;
   DebugMessage(5, "RefinableObj::PrepareForRefinement():End");
}

RefinablePar& RefinableObj::GetParNotFixed(long i)
{
   // Before the first PrepareForRefinement, and after ResetParList, the count is -1 and every
   // index is refused.
   if (i < 0 || i >= mNbRefParNotFixed)
      ThrowIndexOutOfRange("RefinableObj::GetParNotFixed(i)", i, mNbRefParNotFixed);
   return *mvpRefPar[static_cast<size_t>(mRefparNotFixedIndex.rawData()[i])];
}

const RefinablePar& RefinableObj::GetParNotFixed(long i) const
{
   return const_cast<RefinableObj*>(this)->GetParNotFixed(i);
}

void RefinableObj::ResetParList()
{
   DebugMessage(3, "RefinableObj::ResetParList()");
   // The array keeps the capacity it grew to.
   DeleteOwnedParameters();
   // The old index points into a list that no longer exists; -1 marks it as not built, which makes
   // the loops over it run zero times.
   mNbRefParNotFixed = -1;
   mRefparNotFixedIndex.resize(0);
   DebugMessage(2, "RefinableObj::ResetParList():Deleting Saved Sets....");
   for (size_t i = 0; i < mSavedSets.size(); ++i)
      if (mSavedSets[i] && mSavedSets[i]->isUsed)
         DebugMessage(2, "RefinableObj::ResetParList():Deleting Saved Set " << i);
   // Saved values are matched to parameters by position alone, so they mean nothing for a new
   // list.
   mSavedSets.clear();
   mRefParListClock.Click();
   DebugMessage(3, "RefinableObj::ResetParList():End.");
}

//------------------------------------------------------------------------------
// Operations on all parameters or on one type, recursive

void RefinableObj::FixAllPar()
{
   // The root type is an ancestor of the parameter types, so selecting it reaches parameters of
   // different kinds in this object and its sub-objects.
   SetParIsFixed(gpRefParTypeQuilmore, true);
}

void RefinableObj::UnFixAllPar()
{
   SetParIsFixed(gpRefParTypeQuilmore, false);
}

void RefinableObj::SetParIsFixed(const RefParType* type, bool fix)
{
   ForEachParOfTypeRecursive(*this, type,
                             [fix](RefinablePar& parameter, long) { parameter.SetIsFixed(fix); });
}

void RefinableObj::SetLimitsRelative(const RefParType* type, REAL belowValue, REAL aboveValue)
{
   DebugMessage(2, "RefinableObj::SetLimitsRelative(RefParType*):" << mName);
   ForEachParOfTypeRecursive(*this, type,
                             [=](RefinablePar& parameter, long position)
                             {
                                DebugMessage(2, "RefinableObj::SetLimitsRelative(RefParType*):par #"
                                                    << position);
                                parameter.SetLimitsRelative(belowValue, aboveValue);
                             });
}

void RefinableObj::SetGlobalOptimStep(const RefParType* type, REAL step)
{
   ForEachParOfTypeRecursive(
       *this, type, [step](RefinablePar& parameter, long) { parameter.SetGlobalOptimStep(step); });
}

//------------------------------------------------------------------------------
// Saved parameter sets

long RefinableObj::CreateParamSet(const std::string& name)
{
   DebugMessageEnter(3, "RefinableObj::CreateParamSet()");
   // Takes the first slot that is not in use and adds one when there is none. Sets are held
   // through pointers, so growing the slot array does not move the sets already there.
   size_t slot = 0;
   while (slot < mSavedSets.size() && mSavedSets[slot]->isUsed)
      ++slot;
   if (slot == mSavedSets.size()) mSavedSets.push_back(std::make_unique<SavedParamSet>());
   SavedParamSet& set = *mSavedSets[slot];
   set.isUsed = true;
   set.name = name;
   const long setIndex = static_cast<long>(slot);
   // The slot must be marked as used before this call, because SaveRefParSet refuses an unused
   // one.
   SaveRefParSet(setIndex);
   DebugMessageLeave(3, "RefinableObj::CreateParamSet()");
   return setIndex;
}

void RefinableObj::CheckParamSetIndex(long setIndex, const char* operation) const
{
   // The sign is tested first: a negative index cast to size_t would turn into a huge number.
   if (setIndex >= 0 && static_cast<size_t>(setIndex) < mSavedSets.size() &&
       mSavedSets[static_cast<size_t>(setIndex)]->isUsed)
      return;
   WriteConsoleLine(std::string("RefinableObj::") + operation + "(long): Unknown saved set !");
   throw 0;
}

void RefinableObj::SaveRefParSet(long setIndex)
{
   DebugMessage(2, "RefinableObj::SaveRefParSet()");
   CheckParamSetIndex(setIndex, "SaveRefParSet");
   QuilVector<REAL>& values = mSavedSets[static_cast<size_t>(setIndex)]->values;
   // Same length as before: no allocation on the optimiser's frequent saves.
   values.resize(mNbRefPar);
   REAL* value = values.rawData();
   // Fixed and unused parameters are saved too, which keeps value i matched with parameter i.
   // Parameters of sub-objects are not part of the set.
   for (long i = 0; i < mNbRefPar; ++i)
      value[i] = mvpRefPar[static_cast<size_t>(i)]->GetValue();
}

void RefinableObj::RestoreRefParSet(long setIndex)
{
   DebugMessage(2, "RefinableObj::RestoreRefParSet()");
   CheckParamSetIndex(setIndex, "RestoreRefParSet");
   const QuilVector<REAL>& values = mSavedSets[static_cast<size_t>(setIndex)]->values;
   if (values.elementCount() != mNbRefPar)
   {
      // The set was saved from another parameter list.
      DebugMessageStream line;
      line << "RefinableObj::RestoreRefParSet(long): saved set " << setIndex << " holds "
           << values.elementCount() << " values for " << mNbRefPar << " parameters !";
      WriteConsoleLine(line.str());
      throw 0;
   }
   const REAL* value = values.rawData();
   for (long i = 0; i < mNbRefPar; ++i)
   {
      RefinablePar& parameter = *mvpRefPar[static_cast<size_t>(i)];
      // Only free, used parameters are written back, so one that was fixed after the save keeps
      // its present value.
      if (!parameter.IsFixed() && parameter.IsUsed()) parameter.SetValue(value[i]);
   }
}

const QuilVector<REAL>& RefinableObj::GetParamSet(long setIndex) const
{
   DebugMessage(2, "RefinableObj::GetParamSet()");
   CheckParamSetIndex(setIndex, "GetParamSet");
   return mSavedSets[static_cast<size_t>(setIndex)]->values;
}

// Gives access to the stored values themselves, not to a snapshot: the next SaveRefParSet on this
// index overwrites them, and erasing the sets leaves the reference dangling.
QuilVector<REAL>& RefinableObj::GetParamSet(long setIndex)
{
   DebugMessage(2, "RefinableObj::GetParamSet()");
   CheckParamSetIndex(setIndex, "GetParamSet");
   return mSavedSets[static_cast<size_t>(setIndex)]->values;
}

const std::string& RefinableObj::GetParamSetName(long setIndex) const
{
   CheckParamSetIndex(setIndex, "GetParamSetName");
   return mSavedSets[static_cast<size_t>(setIndex)]->name;
}

void RefinableObj::EraseAllParamSet()
{
   // Every set index handed out so far becomes unknown; using one afterwards throws until
   // CreateParamSet issues it again.
   mSavedSets.clear();
}

//------------------------------------------------------------------------------
// Options, sub-objects and clients

void RefinableObj::AddOption(RefObjOpt* option)
{
   DebugMessage(5, "RefinableObj::AddOption()");
   // The pointer is dereferenced at once, so it must not be null.
   mOptionRegistry.Register(*option);
   DebugMessage(5, "RefinableObj::AddOption():End");
}

RefObjOpt& RefinableObj::GetOption(long i)
{
   DebugMessage(3, "RefinableObj::GetOption()" << i);
   if (i < 0 || i >= GetNbOption())
      ThrowIndexOutOfRange("RefinableObj::GetOption(i)", i, GetNbOption());
   return mOptionRegistry.GetObj(i);
}

const RefObjOpt& RefinableObj::GetOption(long i) const
{
   return const_cast<RefinableObj*>(this)->GetOption(i);
}

void RefinableObj::AddSubRefObj(RefinableObj& subObject)
{
   DebugMessage(3, "RefinableObj::AddSubRefObj()");
   mSubObjRegistry.Register(subObject);
   // The back-link lets the sub-object's destructor find this parent and leave its registry. Any
   // change to one of the two registries needs the matching change in the other.
   subObject.mListedAsSubObjectBy.Register(*this);
}

void RefinableObj::RemoveSubRefObj(RefinableObj& subObject)
{
   DebugMessage(3, "RefinableObj::RemoveSubRefObj()");
   mSubObjRegistry.DeRegister(subObject);
   subObject.mListedAsSubObjectBy.DeRegister(*this);
}

void RefinableObj::RegisterClient(RefinableObj& client) const
{
   mClientRegistry.Register(client);
   // The client list is logically apart from the object's value: a
   // read-only user may register.
   client.mListedAsClientBy.Register(const_cast<RefinableObj&>(*this));
}

void RefinableObj::DeRegisterClient(RefinableObj& client) const
{
   // Both ends are dropped together, as RegisterClient made them. An override has to call this
   // version, or the client keeps a link to an object that no longer lists it.
   mClientRegistry.DeRegister(client);
   client.mListedAsClientBy.DeRegister(const_cast<RefinableObj&>(*this));
}

//------------------------------------------------------------------------------
// Optimisation interface

void RefinableObj::BeginOptimization(bool allowApproximations, bool)
{
   mIsbeingRefined = true;
   // Prepare already recurses through the sub-objects, so the whole branch is ready before the
   // first sub-object begins its own run, where it prepares its branch once more.
   Prepare();
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).BeginOptimization(allowApproximations, false);
   // User input is refused for the length of the run; EndOptimization accepts it again.
   if (mpWXCrystObj != nullptr) mpWXCrystObj->QuilEnable(false);
}

void RefinableObj::EndOptimization()
{
   mIsbeingRefined = false;
   // The final values reach the window before it accepts input again.
   UpdateDisplay();
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).EndOptimization();
   if (mpWXCrystObj != nullptr) mpWXCrystObj->QuilEnable(true);
}

void RefinableObj::RandomizeConfiguration()
{
   DebugMessageEnter(5, "RefinableObj::RandomizeConfiguration():" << mName);
   if (gRandomSeedPending)
   {
      InitRandomSeedFromTime();
      gRandomSeedPending = false;
   }
   // Rebuilds the index so that the loop sees the present fixed and used states, not those of an
   // earlier run.
   PrepareForRefinement();
   const long* notFixedIndex = mRefparNotFixedIndex.rawData();
   for (long j = 0; j < mNbRefParNotFixed; ++j)
   {
      RefinablePar& parameter = *mvpRefPar[static_cast<size_t>(notFixedIndex[j])];
      if (parameter.IsLimited())
      {
         const REAL u = QuilRandUniform();
         // A limited parameter is spread over its range: with limits 1 and 3 and u = 0.25 it gets
         // 1.5. Limits take precedence over a period, and a parameter with neither keeps its
         // value.
         parameter.MutateTo(parameter.GetMin() + u * (parameter.GetMax() - parameter.GetMin()));
      }
      else if (parameter.IsPeriodic())
      {
         const REAL u = QuilRandUniform();
         parameter.MutateTo(u * parameter.GetPeriod());
      }
   }
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).RandomizeConfiguration();
   DebugMessageLeave(5, "RefinableObj::RandomizeConfiguration():Finished");
}

void RefinableObj::GlobalOptRandomMove(REAL mutationAmplitude, const RefParType* type)
{
   // An object shared by several parents is moved once per round, since the flag stops the second
   // visit. ClearRandomMoveFlag has to run before the next round, or nothing moves.
   if (mRandomMoveIsDone) return;
   DebugMessageEnter(2, "RefinableObj::GlobalOptRandomMove()");
   // Walks the index left by the last PrepareForRefinement (none: count -1).
   const long* notFixedIndex = mRefparNotFixedIndex.rawData();
   RefinablePar* const* parameters = mvpRefPar.data();
   for (long j = 0; j < mNbRefParNotFixed; ++j)
   {
      RefinablePar& parameter = *parameters[notFixedIndex[j]];
      if (!parameter.GetType()->IsDescendantFromOrSameAs(type)) continue;
      const REAL twoSteps = 2 * parameter.GetGlobalOptimStep();
      // Shifting the draw by 0.5 allows moves in both directions. With a step of 0.1, an amplitude
      // of 4 and a draw of 0.75, the move is 0.25 * 0.2 * 4 = 0.2.
      parameter.Mutate((QuilRandUniform() - 0.5f) * twoSteps * mutationAmplitude);
   }
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).GlobalOptRandomMove(mutationAmplitude, type);
   mRandomMoveIsDone = true;
   DebugMessageLeave(2, "RefinableObj::GlobalOptRandomMove()");
}

// Descends whatever the state of the flags, so a sub-object that was moved through another parent
// is cleared as well.
void RefinableObj::ClearRandomMoveFlag()
{
   mRandomMoveIsDone = false;
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).ClearRandomMoveFlag();
}

// The base object has no cost functions, so the three lookups below throw for every index. A class
// that adds some has to override the count and the lookups together.
unsigned int RefinableObj::GetNbCostFunction() const
{
   return 0;
}

const std::string& RefinableObj::GetCostFunctionName(unsigned int) const
{
   WriteConsoleLine("RefinableObj::GetCostFunctionName(): Not Found !");
   throw 0;
}

const std::string& RefinableObj::GetCostFunctionDescription(unsigned int) const
{
   WriteConsoleLine("RefinableObj::GetCostFunctionDescription(): Not Found !");
   throw 0;
}

REAL RefinableObj::GetCostFunctionValue(unsigned int)
{
   WriteConsoleLine("RefinableObj::GetCostFunctionValue(): no cost functions !");
   throw 0;
}

unsigned int RefinableObj::GetNbLSQFunction() const
{
   return 0;
}

// The least-squares lookups of the base throw QuilmoreException, unlike the cost-function ones,
// which throw the integer 0.
const QuilVector<REAL>& RefinableObj::GetLSQCalc(unsigned int) const
{
   throw QuilmoreException("Error: called RefinableObj::GetLSQCalc()");
}

const QuilVector<REAL>& RefinableObj::GetLSQObs(unsigned int) const
{
   throw QuilmoreException("Error: called RefinableObj::GetLSQObs()");
}

const QuilVector<REAL>& RefinableObj::GetLSQWeight(unsigned int) const
{
   throw QuilmoreException("Error: called RefinableObj::GetLSQWeight()");
}

// Derives the calculated values numerically from both sides of the parameter: for a value of 2 and
// a step of 0.01, it takes the result at 2.01 minus the one at 1.99, divided by 0.02. The result
// is a member that the next call on this object overwrites.
const QuilVector<REAL>& RefinableObj::GetLSQDeriv(unsigned int id, RefinablePar& parameter)
{
   const REAL originalValue = parameter.GetValue();
   try
   {
      parameter.Mutate(parameter.GetDerivStep());
      mLSQDeriv = GetLSQCalc(id);
      // Two steps down from the raised value land one step below the original.
      parameter.Mutate(-2 * parameter.GetDerivStep());
      mLSQDeriv -= GetLSQCalc(id);
      parameter.Mutate(parameter.GetDerivStep());
   }
   catch (...)
   {
      // A calculation that fails (an object without least-squares
      // functions) leaves the parameter where the caller had it.
      parameter.MutateTo(originalValue);
      throw;
   }
   // At a limit the moves are clamped and do not cancel: put the value
   // back where it was.
   parameter.MutateTo(originalValue);
   mLSQDeriv /= 2 * parameter.GetDerivStep();
   return mLSQDeriv;
}

// The base writes nothing to the stream and, in XMLInput, reads nothing from it; both leave only a
// debug message.
void RefinableObj::XMLOutput(std::ostream&, int) const
{
   DebugMessage(5, "RefinableObj::XMLOutput():" << mName);
}

void RefinableObj::XMLInput(std::istream&, const XMLQuilTag&)
{
   DebugMessage(5, "RefinableObj::XMLInput():" << mName);
}

// Refreshes this object's own window only; EndOptimization reaches those of the sub-objects
// through its recursion.
void RefinableObj::UpdateDisplay() const
{
   DebugMessageEnter(3, "RefinableObj::UpdateDisplay()");
   if (mpWXCrystObj != nullptr) mpWXCrystObj->QuilUpdate();
   DebugMessageLeave(3, "RefinableObj::UpdateDisplay()");
}

void RefinableObj::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                                unsigned int& firstGroup) const
{
   DebugMessage(4, "RefinableObj::GetGeneGroup()");
   // Parameters are matched by identity, not by name or value. Each match gets a group of its own:
   // with firstGroup at 3 and list entries 0 and 2 belonging here, groups 3 and 4 are given out
   // and firstGroup ends at 5. Other entries are left alone for the objects that hold them, and
   // groups needs an element for each list entry.
   for (long i = 0; i < list.GetNbPar(); ++i)
      for (long j = 0; j < mNbRefPar; ++j)
         if (&list.GetPar(i) == mvpRefPar[static_cast<size_t>(j)]) groups(i) = firstGroup++;
}

REAL RefinableObj::GetRestraintCost() const
{
   return 0;
}

void RefinableObj::NotifyNewBestConfig() {}

void RefinableObj::Prepare()
{
   DebugMessage(5, "RefinableObj::Prepare()");
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObj(i).Prepare();
}

// The peer is kept so that updates reach it and WXDelete can destroy it. The result is null
// without a factory, or when the factory makes no window for this object.
QuilPeer* RefinableObj::WXCreate(wxWindow* parent)
{
   DebugMessage(10, "RefinableObj::WXCreate()");
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory == nullptr) return nullptr;
   mpWXCrystObj = factory->CreateRefinableObjPeer(parent, *this);
   return mpWXCrystObj;
}

void RefinableObj::WXDelete()
{
   if (mpWXCrystObj == nullptr) return;
   DebugMessage(5, "RefinableObj::WXDelete()");
   // The member is already null when the peer's destructor calls WXNotifyDelete, so that call
   // changes nothing.
   DeletePeer(mpWXCrystObj);
}

// Needed when the window dies first, for example with its parent: without it, the next
// UpdateDisplay would call a destroyed peer and WXDelete would delete it twice.
void RefinableObj::WXNotifyDelete()
{
   DebugMessage(5, "RefinableObj::WXNotifyDelete():" << mName);
   mpWXCrystObj = nullptr;
}

void RefinableObj::InitRandomSeedFromTime()
{
   DebugMessage(3, "RefinableObj::InitRandomSeedFromTime()");
   QuilSeedRandomFromClock();
}

//------------------------------------------------------------------------------
// Recursive walks over registries

void RefObjRegisterRecursive(RefinableObj& obj, ObjRegistry<RefinableObj>& reg)
{
   DebugMessage(3, "RefObjRegisterRecursive()");
   // An object is registered before its sub-objects, so parents come ahead of the children first
   // reached through them.
   reg.Register(obj);
   ObjRegistry<RefinableObj>& subObjects = obj.GetSubObjRegistry();
   for (long i = 0; i < subObjects.GetNb(); ++i)
      RefObjRegisterRecursive(subObjects.GetObj(i), reg);
}

// Moves newest forward to the latest change of membership in reg or in a sub-object registry below
// it. It is never set back, so one clock can be carried over several registries, and its starting
// value takes part in the comparison.
void MaxRegistryClockRecursive(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& newest)
{
   if (reg.GetRegistryClock() > newest) newest = reg.GetRegistryClock();
   for (long i = 0; i < reg.GetNb(); ++i)
      MaxRegistryClockRecursive(reg.GetObj(i).GetSubObjRegistry(), newest);
}

void MaxParListClockRecursive(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& newest)
{
   for (long i = 0; i < reg.GetNb(); ++i)
   {
      const RefinableObj& obj = reg.GetObj(i);
      // Compares the clocks of the parameter lists, which are clicked when a parameter is added or
      // the list is reset; a change of a parameter's value through these methods does not click
      // them.
      if (obj.GetRefParListClock() > newest) newest = obj.GetRefParListClock();
      MaxParListClockRecursive(obj.GetSubObjRegistry(), newest);
   }
}

} // namespace Quilmore
