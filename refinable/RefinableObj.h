#ifndef QUILMORE_REFINABLE_REFINABLEOBJ_H
#define QUILMORE_REFINABLE_REFINABLEOBJ_H

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/QuilPeer.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObjClock.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
class XMLQuilTag;

// The base of every model object that has refinable parameters: a name, a
// list of parameters, saved sets of parameter values, options, sub-objects
// (to which fix, limit, step, random and optimisation calls are passed on),
// clients, a parameter-list clock and the link to the object's GUI peer.
//
// Ownership: the object owns its parameters while it owns-parameters (the
// default; the optimiser's flat list borrows other objects' parameters and
// turns it off), its saved sets, its GUI peer and its registries (not the
// objects and options they list).
//
// A dying object leaves gRefinableObjRegistry, gTopRefinableObjRegistry and
// every sub-object and client registry of other objects that lists it.
//
// Destruction order: the GUI peer dies first, before the parameters and
// options it shows. A derived class whose members the window shows (its
// options, its registries) calls WXDelete() at the start of its own
// destructor, since its members die before this base's destructor runs.
class RefinableObj
{
public:
   RefinableObj();
   // internalUseOnly true: stays out of gRefinableObjRegistry.
   explicit RefinableObj(bool internalUseOnly);
   RefinableObj(const RefinableObj&) = delete;
   RefinableObj& operator=(const RefinableObj&) = delete;
   // Deletes the peer, then the parameters (if owned) and the saved sets;
   // leaves gRefinableObjRegistry and gTopRefinableObjRegistry, its
   // clients' sub-object lists and its sub-objects' client lists.
   virtual ~RefinableObj();

   // Identity.
   virtual const std::string& GetClassName() const;
   virtual const std::string& GetName() const;
   // Also renames the sub-object registry.
   virtual void SetName(const std::string& name);
   virtual void Print() const;

   // Parameter list.
   // Appends a copy (pointing at the same number and clock).
   void AddPar(const RefinablePar& newRefPar);
   // Appends the pointer itself; the object takes the parameter over.
   void AddPar(RefinablePar* newRefPar);
   // Appends the pointers of all of other's parameters, which stay other's.
   // Refused (console line, then the integer 0 is thrown) when this object
   // owns its parameters: ownership is never shared.
   void AddPar(RefinableObj& other);
   long GetNbPar() const { return mNbRefPar; }
   // Parameter i; an index outside 0 to GetNbPar()-1 writes a line and
   // throws the integer 0.
   // (A template over the integer types, so that GetPar(0) and unsigned
   // indices never match the address form below.)
   template <class Index, class = std::enable_if_t<std::is_integral<Index>::value>>
   RefinablePar& GetPar(Index i)
   {
      return GetParAt(static_cast<long>(i));
   }
   template <class Index, class = std::enable_if_t<std::is_integral<Index>::value>>
   const RefinablePar& GetPar(Index i) const
   {
      return GetParAt(static_cast<long>(i));
   }
   // The parameter whose value pointer is that address (an owner reaching
   // the parameter of one of its numbers). A miss writes the "Cannot find
   // parameter" line and the object's Print, then throws the integer 0.
   RefinablePar& GetPar(const REAL* valueAddress);
   const RefinablePar& GetPar(const REAL* valueAddress) const;
   // List position of the parameter pointing at that address, or -1.
   long FindPar(const REAL* valueAddress) const;
   // Rebuilds the index of the parameters that are free and used.
   void PrepareForRefinement() const;
   // Count made by the last PrepareForRefinement; -1 before the first.
   long GetNbParNotFixed() const { return mNbRefParNotFixed; }
   // The i-th free parameter; an index outside 0 to GetNbParNotFixed()-1
   // writes a line and throws the integer 0.
   RefinablePar& GetParNotFixed(long i);
   const RefinablePar& GetParNotFixed(long i) const;
   // Empties the list (and the not-fixed index) and erases the saved sets.
   void ResetParList();
   void SetParOwnership(bool ownsParameters) { mDeleteRefParInDestructor = ownsParameters; }
   const RefinableObjClock& GetRefParListClock() const { return mRefParListClock; }

   // On all parameters, or on those of one type, then on every sub-object.
   void FixAllPar();
   void UnFixAllPar();
   void SetParIsFixed(const RefParType* type, bool fix);
   // min = value + belowValue, max = value + aboveValue (internal units).
   void SetLimitsRelative(const RefParType* type, REAL belowValue, REAL aboveValue);
   void SetGlobalOptimStep(const RefParType* type, REAL step);

   // Saved parameter sets: values in internal units, list order. Indices
   // are the lowest free slots and are reused after an erase; there is no
   // upper limit on the number of sets.
   long CreateParamSet(const std::string& name = "");
   // An index that is not a saved set writes a line and throws the integer 0.
   void SaveRefParSet(long setIndex);
   // Gives the values back to the parameters that are free and used.
   void RestoreRefParSet(long setIndex);
   const QuilVector<REAL>& GetParamSet(long setIndex) const;
   QuilVector<REAL>& GetParamSet(long setIndex);
   const std::string& GetParamSetName(long setIndex) const;
   void EraseAllParamSet();

   // Options, sub-objects and clients.
   // Registers an option, a member of the derived class (once).
   void AddOption(RefObjOpt* option);
   long GetNbOption() const { return mOptionRegistry.GetNb(); }
   // Option i; an index outside the options writes a line and throws the
   // integer 0.
   RefObjOpt& GetOption(long i);
   const RefObjOpt& GetOption(long i) const;
   ObjRegistry<RefObjOpt>& GetOptionRegistry() { return mOptionRegistry; }
   const ObjRegistry<RefObjOpt>& GetOptionRegistry() const { return mOptionRegistry; }
   void AddSubRefObj(RefinableObj& subObject);
   void RemoveSubRefObj(RefinableObj& subObject);
   ObjRegistry<RefinableObj>& GetSubObjRegistry() { return mSubObjRegistry; }
   const ObjRegistry<RefinableObj>& GetSubObjRegistry() const { return mSubObjRegistry; }
   // Clients: the objects that use this one. Const so that an object that
   // holds a read-only reference to this one can still register.
   virtual void RegisterClient(RefinableObj& client) const;
   virtual void DeRegisterClient(RefinableObj& client) const;
   const ObjRegistry<RefinableObj>& GetClientRegistry() const { return mClientRegistry; }

   // Optimisation interface.
   // Marks the object as being refined, Prepare()s it, passes the call to
   // the sub-objects (second flag false) and disables the peer.
   virtual void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false);
   // Clears the mark, UpdateDisplay()s, passes the call on, enables the peer.
   virtual void EndOptimization();
   bool IsBeingRefined() const { return mIsbeingRefined; }
   // Random starting values for the free parameters (uniform within the
   // limits, or within one period), then for the sub-objects.
   virtual void RandomizeConfiguration();
   // One random move per trial of the free parameters of that type (or
   // below), uniform in [-step x amplitude, +step x amplitude]; passed to
   // the sub-objects; at most once until ClearRandomMoveFlag.
   virtual void GlobalOptRandomMove(REAL mutationAmplitude,
                                    const RefParType* type = gpRefParTypeQuilmore);
   // Clears the once-per-trial guard here and in all sub-objects.
   void ClearRandomMoveFlag();
   virtual unsigned int GetNbCostFunction() const;
   virtual const std::string& GetCostFunctionName(unsigned int id) const;
   virtual const std::string& GetCostFunctionDescription(unsigned int id) const;
   virtual REAL GetCostFunctionValue(unsigned int id);
   virtual unsigned int GetNbLSQFunction() const;
   virtual const QuilVector<REAL>& GetLSQCalc(unsigned int id) const;
   virtual const QuilVector<REAL>& GetLSQObs(unsigned int id) const;
   virtual const QuilVector<REAL>& GetLSQWeight(unsigned int id) const;
   // Central-difference derivative of GetLSQCalc(id) with respect to one
   // parameter; the parameter's value is restored exactly afterwards, also
   // when GetLSQCalc throws. The result is valid until the next call.
   virtual const QuilVector<REAL>& GetLSQDeriv(unsigned int id, RefinablePar& parameter);
   // The object's XML element: the base writes and reads nothing.
   virtual void XMLOutput(std::ostream& os, int indent = 0) const;
   virtual void XMLInput(std::istream& is, const XMLQuilTag& tag);
   // Refreshes the peer, if any (any thread).
   virtual void UpdateDisplay() const;
   // groups(i) = counter++ for each of this object's parameters found at
   // position i of list (one group per parameter in the base).
   virtual void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                             unsigned int& firstGroup) const;
   virtual REAL GetRestraintCost() const;
   virtual void NotifyNewBestConfig();
   // Brings cached data up to date before a run; the base prepares the
   // sub-objects.
   virtual void Prepare();
   // Makes the object's window through the peer factory and keeps it
   // (null without a GUI).
   virtual QuilPeer* WXCreate(wxWindow* parent);
   // Deletes the peer, if any (its destruction calls WXNotifyDelete).
   void WXDelete();
   // Forgets the peer (called by the peer's destructor).
   void WXNotifyDelete();
   QuilPeer* WXGet() const { return mpWXCrystObj; }

   // Seeds the random generator from the time (minutes x 60 + seconds).
   static void InitRandomSeedFromTime();

protected:
   std::string mName;
   // True between BeginOptimization and EndOptimization. Set by the
   // optimiser's worker and read by the GUI thread (which then leaves the
   // object's drawing alone), hence atomic.
   std::atomic<bool> mIsbeingRefined;
   // Sub-objects: objects this one uses and passes its calls to.
   ObjRegistry<RefinableObj> mSubObjRegistry;
   // Clients: objects that use this one.
   mutable ObjRegistry<RefinableObj> mClientRegistry;
   // The options, members of the derived class.
   ObjRegistry<RefObjOpt> mOptionRegistry;
   // The once-per-trial guard of GlobalOptRandomMove.
   bool mRandomMoveIsDone;
   // Result buffer of GetLSQDeriv.
   QuilVector<REAL> mLSQDeriv;
   // The GUI peer, or null.
   QuilPeer* mpWXCrystObj;

private:
   // One saved set: its name and the values in list order.
   struct SavedParamSet
   {
      bool isUsed = false;
      std::string name;
      QuilVector<REAL> values;
   };
   void Construct(bool registerGlobally);
   void AppendParPointer(RefinablePar* parameter);
   void DeleteOwnedParameters();
   void CheckParIndex(long i) const;
   RefinablePar& GetParAt(long i);
   const RefinablePar& GetParAt(long i) const;
   void CheckParamSetIndex(long setIndex, const char* operation) const;
   [[noreturn]] void ReportParNotFound(const REAL* valueAddress) const;

   std::vector<RefinablePar*> mvpRefPar;
   long mNbRefPar;
   // Growth step of the parameter list: 100 entries.
   long mMaxNbRefPar;
   std::vector<std::unique_ptr<SavedParamSet>> mSavedSets;
   mutable long mNbRefParNotFixed;
   mutable QuilVector<long> mRefparNotFixedIndex;
   bool mDeleteRefParInDestructor;
   RefinableObjClock mRefParListClock;
   // Back-links, so that a dying object leaves every list that holds it:
   // the objects whose sub-object registry lists this one, and those whose
   // client registry lists it.
   ObjRegistry<RefinableObj> mListedAsSubObjectBy;
   mutable ObjRegistry<RefinableObj> mListedAsClientBy;
};

// The process-wide registries. Every RefinableObj (unless made for internal
// use) is listed in the first; crystals, powder patterns and single-crystal
// data sets list themselves in the second. Both are made at their first use
// and live to the end of the process, so that objects destroyed late can
// still leave them. The two references are bound during start-up: code that
// itself runs during start-up (static initialisation) uses the accessors.
ObjRegistry<RefinableObj>& GetRefinableObjRegistry();
ObjRegistry<RefinableObj>& GetTopRefinableObjRegistry();
extern ObjRegistry<RefinableObj>& gRefinableObjRegistry;
extern ObjRegistry<RefinableObj>& gTopRefinableObjRegistry;

// True until the first RandomizeConfiguration of the process seeds the
// random generator from the time.
extern bool gRandomSeedPending;

// Registers obj and, recursively, all its sub-objects in reg (once each).
void RefObjRegisterRecursive(RefinableObj& obj, ObjRegistry<RefinableObj>& reg);
// newest = the newest of newest, reg's clock and, recursively, the clocks
// of the sub-object registries of reg's objects.
void MaxRegistryClockRecursive(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& newest);
// newest = the newest of newest and the parameter-list clocks of reg's
// objects and, recursively, of their sub-objects.
void MaxParListClockRecursive(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& newest);

} // namespace Quilmore

#endif
