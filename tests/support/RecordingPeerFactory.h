#ifndef QUILMORE_TESTS_SUPPORT_RECORDINGPEERFACTORY_H
#define QUILMORE_TESTS_SUPPORT_RECORDINGPEERFACTORY_H

// A peer factory that makes window-less peers and records what the model
// asks of them, to check the peer protocol without a GUI:
//    QuilmoreTest::ScopedRecordingPeerFactory peers;
//    obj.WXCreate(nullptr);
//    obj.UpdateDisplay();
//    EXPECT_EQ(peers.log, (std::vector<std::string>{"create obj:A", "update obj:A"}));
// Each peer, like a real window, tells its model when it is destroyed.

#include <algorithm>
#include <string>
#include <vector>

#include "refinable/ObjRegistryBase.h"
#include "refinable/QuilPeerFactory.h"
#include "refinable/QuilRegistryPeer.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinablePar.h"

namespace QuilmoreTest
{
typedef std::vector<std::string> PeerLog;

// The part common to every recording peer: a label and the shared log.
class RecordingPeerBase
{
public:
   RecordingPeerBase(PeerLog& log, const std::string& label) : mLog(log), mLabel(label)
   {
      mLog.push_back("create " + mLabel);
   }
   const std::string& label() const { return mLabel; }
   bool enabled() const { return mEnabled; }

protected:
   void RecordUpdate() { mLog.push_back("update " + mLabel); }
   void RecordEnable(bool enable)
   {
      mEnabled = enable;
      mLog.push_back(std::string(enable ? "enable " : "disable ") + mLabel);
   }
   void RecordDelete() { mLog.push_back("delete " + mLabel); }

   PeerLog& mLog;
   std::string mLabel;
   bool mEnabled = true;
};

// A model item's peer: tells the item (RefinableObj, RefinablePar or
// RefObjOpt, all with WXNotifyDelete) when it dies.
template <class Model> class RecordingPeer : public Quilmore::QuilPeer, public RecordingPeerBase
{
public:
   RecordingPeer(PeerLog& log, const std::string& label, Model& model)
       : RecordingPeerBase(log, label), mModel(model)
   {
   }
   ~RecordingPeer() override
   {
      RecordDelete();
      mModel.WXNotifyDelete();
   }
   void QuilUpdate() override { RecordUpdate(); }
   void QuilEnable(bool enable) override { RecordEnable(enable); }

private:
   Model& mModel;
};

// A registry window: lists the peers added to it, destroys those it removes
// and, like a real window, its remaining children when it dies.
class RecordingRegistryPeer : public Quilmore::QuilRegistryPeer, public RecordingPeerBase
{
public:
   RecordingRegistryPeer(PeerLog& log, Quilmore::ObjRegistryBase& registry)
       : RecordingPeerBase(log, "registry:" + registry.GetName()), mRegistry(registry)
   {
   }
   ~RecordingRegistryPeer() override
   {
      RecordDelete();
      mRegistry.WXNotifyDelete();
      const std::vector<Quilmore::QuilPeer*> remaining(mChildren);
      mChildren.clear();
      for (Quilmore::QuilPeer* child : remaining)
         delete child;
   }
   void QuilUpdate() override { RecordUpdate(); }
   void QuilEnable(bool enable) override { RecordEnable(enable); }
   wxWindow* GetParentWindowForChildren() override { return nullptr; }
   void AddWXQuilObj(Quilmore::QuilPeer* peer) override
   {
      mLog.push_back("add " + LabelOf(peer) + " to " + mLabel);
      mChildren.push_back(peer);
   }
   void RemoveWXQuilObj(Quilmore::QuilPeer* peer) override
   {
      mLog.push_back("remove " + LabelOf(peer) + " from " + mLabel);
      mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), peer), mChildren.end());
      delete peer;
   }
   const std::vector<Quilmore::QuilPeer*>& children() const { return mChildren; }

private:
   static std::string LabelOf(Quilmore::QuilPeer* peer)
   {
      const RecordingPeerBase* recording = dynamic_cast<const RecordingPeerBase*>(peer);
      return recording != nullptr ? recording->label() : std::string("?");
   }
   Quilmore::ObjRegistryBase& mRegistry;
   std::vector<Quilmore::QuilPeer*> mChildren;
};

class RecordingPeerFactory : public Quilmore::QuilPeerFactory
{
public:
   Quilmore::QuilPeer* CreateRefinableObjPeer(wxWindow*, Quilmore::RefinableObj& object) override
   {
      return new RecordingPeer<Quilmore::RefinableObj>(log, "obj:" + object.GetName(), object);
   }
   Quilmore::QuilPeer* CreateRefParField(wxWindow*, Quilmore::RefinablePar& parameter,
                                         const std::string& label, int valueWidthPixels) override
   {
      return new RecordingPeer<Quilmore::RefinablePar>(
          log, "par:" + label + ":" + std::to_string(valueWidthPixels), parameter);
   }
   Quilmore::QuilPeer* CreateOptionField(wxWindow*, int fieldId,
                                         Quilmore::RefObjOpt& option) override
   {
      return new RecordingPeer<Quilmore::RefObjOpt>(
          log, "opt:" + option.GetName() + ":" + std::to_string(fieldId), option);
   }
   Quilmore::QuilRegistryPeer* CreateRegistryWindow(wxWindow*,
                                                    Quilmore::ObjRegistryBase& registry) override
   {
      return new RecordingRegistryPeer(log, registry);
   }

   PeerLog log;
};

// Installs a recording factory for the scope, then restores the previous one.
class ScopedRecordingPeerFactory : public RecordingPeerFactory
{
public:
   ScopedRecordingPeerFactory() : mPrevious(Quilmore::GetQuilPeerFactory())
   {
      Quilmore::SetQuilPeerFactory(this);
   }
   ~ScopedRecordingPeerFactory() override { Quilmore::SetQuilPeerFactory(mPrevious); }

private:
   Quilmore::QuilPeerFactory* mPrevious;
};
} // namespace QuilmoreTest

#endif
