/*
 * Gives each scattering power its identity in the process and keeps its Biso, kind index, colour
 * and clock. The constructor claims the next slot of a process-wide table and enters the power in
 * the global registry; the destructor clears the slot's flag and leaves the registry.
 * GetScatteringPower turns an index back into the object as long as that flag is set. Table and
 * registries are reached through functions that build them on the first call, so they exist
 * whenever a power needs them.
 */
#include "model/ScatteringPower.h"

#include <sstream>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/ColourTable.h"
#include "model/ScatteringPowerAtom.h" // element type of the atom-power registry

namespace Quilmore
{
namespace
{
// The types below take a pointer to their parent, and objects in one file are constructed from top
// to bottom, so a parent has to stay above its children.
RefParType gRefParTypeScatteringPower(gpRefParTypeQuilmore, "Scattering Power");
RefParType gRefParTypeResonantScatt(&gRefParTypeScatteringPower, "Resonant Scatt.");
RefParType gRefParTypeTemperature(&gRefParTypeScatteringPower, "Temperature");
RefParType gRefParTypeIsotropic(&gRefParTypeTemperature, "Isotropic");
RefParType gRefParTypeAnisotropic(&gRefParTypeIsotropic, "Anisotropic");

// The table of all powers, indexed by global index, with in-use flags and
// the creation counter. Made at first use; never destroyed, since powers
// that die late in the process still clear their flag.
struct ScatteringPowerTable
{
   ScatteringPowerTable() : inUse(ScatteringPower::kMaxNbScatteringPower), nbCreated(0)
   {
      inUse = false;
      for (ScatteringPower*& power : powers)
         power = nullptr;
   }
   ScatteringPower* powers[ScatteringPower::kMaxNbScatteringPower];
   QuilVector<bool> inUse;
   long nbCreated; // the global index of the next power; only grows
};

ScatteringPowerTable& GetScatteringPowerTable()
{
   static ScatteringPowerTable* const table = new ScatteringPowerTable;
   return *table;
}
} // namespace

extern RefParType* const gpRefParTypeScatteringPower = &gRefParTypeScatteringPower;
extern RefParType* const gpRefParTypeResonantScatt = &gRefParTypeResonantScatt;
extern RefParType* const gpRefParTypeTemperature = &gRefParTypeTemperature;
extern RefParType* const gpRefParTypeIsotropic = &gRefParTypeIsotropic;
extern RefParType* const gpRefParTypeAnisotropic = &gRefParTypeAnisotropic;

ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry()
{
   static ObjRegistry<ScatteringPower>* const registry =
       new ObjRegistry<ScatteringPower>("Global ScatteringPower Registry");
   return *registry;
}

ObjRegistry<ScatteringPowerAtom>& GetScatteringPowerAtomRegistry()
{
   static ObjRegistry<ScatteringPowerAtom>* const registry =
       new ObjRegistry<ScatteringPowerAtom>("Global ScatteringPowerAtom Registry");
   return *registry;
}

// Bound during static initialization; code that may run before that has to call the functions, as
// the constructor does.
ObjRegistry<ScatteringPower>& gScatteringPowerRegistry = GetScatteringPowerRegistry();
ObjRegistry<ScatteringPowerAtom>& gScatteringPowerAtomRegistry = GetScatteringPowerAtomRegistry();

ScatteringPower::ScatteringPower()
    : mDynPopCorrIndex(0), mBiso(1.0), mIsIsotropic(true),
      mScatteringPowerGlobalIndex(GetScatteringPowerTable().nbCreated), mColourName("White"),
      // Left to InitRGBColour or SetColourRGB; white until then rather than
      // whatever the memory held.
      mColourRGB{1, 1, 1}
{
   DebugMessage(5, "ScatteringPower::ScatteringPower():" << mName);
   ScatteringPowerTable& table = GetScatteringPowerTable();
   // Index 999 takes the last slot, after which nbCreated is 1000 and the next power is refused.
   // The test comes before the table and registry are touched, because the destructor does not run
   // for a constructor that throws and could not undo an entry.
   if (table.nbCreated >= kMaxNbScatteringPower)
      throw QuilmoreException("ScatteringPower::ScatteringPower()       Reached maximum number "
                              "of ScatteringPower objects (1000!)");
   table.powers[table.nbCreated] = this;
   table.inUse(table.nbCreated) = true;
   ++table.nbCreated;
   GetScatteringPowerRegistry().Register(*this);
   ScatteringPower::Init();
}

ScatteringPower::~ScatteringPower()
{
   DebugMessage(5, "ScatteringPower::~ScatteringPower():" << mName);
   // The window shows Biso and the colour, which die before the base.
   WXDelete();
   // The slot keeps the stale pointer, guarded by the flag.
   GetScatteringPowerTable().inUse(mScatteringPowerGlobalIndex) = false;
   GetScatteringPowerRegistry().DeRegister(*this);
}

const std::string& ScatteringPower::GetClassName() const
{
   static const std::string* const className = new std::string("ScatteringPower");
   return *className;
}

ScatteringPower& ScatteringPower::operator=(const ScatteringPower& old)
{
   DebugMessage(2, "ScatteringPower::operator=():" << mName);
   mDynPopCorrIndex = old.mDynPopCorrIndex;
   mBiso = old.mBiso;
   mIsIsotropic = old.mIsIsotropic;
   mBeta = old.mBeta;
   return *this;
}

const std::string& ScatteringPower::GetSymbol() const
{
   return GetName();
}

void ScatteringPower::SetBiso(REAL newB)
{
   mClock.Click();
   mBiso = newB;
}

// A call on a non-const power selects this overload even if it only reads, and so clicks the
// clock; read through a const reference to leave the clock alone.
REAL& ScatteringPower::GetBiso()
{
   mClock.Click();
   return mBiso;
}

// Parameters are matched by address, and groups needs an entry for each parameter of list. With
// firstGroup 3 and the only match at position 4, groups(4) becomes 3 and firstGroup 4; without a
// match neither changes.
void ScatteringPower::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                                   unsigned int& firstGroup) const
{
   DebugMessage(4, "ScatteringPower::GetGeneGroup()");
   // One group for every parameter of this power, numbered at the first match.
   bool hasGroup = false;
   unsigned int group = 0;
   for (long i = 0; i < list.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
         if (&list.GetPar(i) == &GetPar(j))
         {
            if (!hasGroup)
            {
               group = firstGroup++;
               hasGroup = true;
            }
            groups(i) = group;
         }
}

void ScatteringPower::Init()
{
   DebugMessage(2, "ScatteringPower::Init():" << mName);
   mColourName = "White";
   DebugMessage(2, "ScatteringPower::Init():End");
}

// mColourRGB does not follow mColourName by itself, so this has to be called after the name is
// changed; Init changes the name alone.
void ScatteringPower::InitRGBColour()
{
   DebugMessage(2, "ScatteringPower::InitRGBColour()");
   InitRGBColourFromTable(mColourName, mColourRGB, "ScatteringPower", GetName());
}

void ScatteringPower::SetColourRGB(REAL red, REAL green, REAL blue)
{
   mColourRGB[0] = red;
   mColourRGB[1] = green;
   mColourRGB[2] = blue;
}

ScatteringPower& GetScatteringPower(long i)
{
   DebugMessage(2, "GetScatteringPower(i):" << i);
   ScatteringPowerTable& table = GetScatteringPowerTable();
   // The flag decides, not the pointer, since a destroyed power leaves its pointer behind. After
   // three powers of which the second is destroyed, 0 and 2 are answered while 1 and 3 throw.
   if (table.inUse(i)) return *table.powers[i];
   DebugMessageStream dump;
   dump << i << "\n" << table.inUse << "\n";
   WriteConsoleText(dump.str());
   throw QuilmoreException("GetScatteringPower(i):this Scattering power does not exist !!");
}
} // namespace Quilmore
