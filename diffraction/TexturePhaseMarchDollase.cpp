/*
 * Holds the five values of one texture phase, moves them to and from XML and manages the phase's
 * optional window row. The values live in this object, but their parameters belong to the owning
 * texture and are looked up by the address of each member. Both XML directions therefore need
 * those parameters to exist in the owner first. Reading goes through ReadElement, which fills
 * storage supplied by its caller, before anything is copied back into the phase.
 */
#include "diffraction/TexturePhaseMarchDollase.h"

#include "refinable/QuilPeerFactory.h"

#include <istream>
#include <ostream>
#include <vector>

#include "diffraction/TextureMarchDollase.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// The names of the five values in the phase's element, in field order.
const char* const kElementParName[5] = {"Fraction", "MarchCoeff", "H", "K", "L"};
} // namespace

// Adds no parameters to the owner and leaves mNorm at 0. The bias values start equal to the given
// ones, so the starting configuration is the first reference. The owner is only pointed at and
// must outlive every XML call.
TexturePhaseMarchDollase::TexturePhaseMarchDollase(REAL fraction, REAL marchCoeff, REAL h, REAL k,
                                                   REAL l, TextureMarchDollase& owner)
    : mFraction(fraction), mMarchCoeff(marchCoeff), mH(h), mK(k), mL(l), mNorm(0),
      mpTextureMarchDollase(&owner), mBiasFraction(fraction), mBiasMarchCoeff(marchCoeff),
      mBiasH(h), mBiasK(k), mBiasL(l), mpWXQuilObj(nullptr)
{
}

TexturePhaseMarchDollase::~TexturePhaseMarchDollase()
{
   WXDelete();
}

const std::string& TexturePhaseMarchDollase::GetName() const
{
   // Allocated once and never deleted, so the returned reference stays valid even while other
   // statics are destroyed at exit.
   static const std::string* const name = new std::string("March-Dollase Texture Phase");
   return *name;
}

const std::string& TexturePhaseMarchDollase::GetClassName() const
{
   static const std::string* const className = new std::string("TexturePhaseMarchDollase");
   return *className;
}

QuilPeer* TexturePhaseMarchDollase::WXCreate(wxWindow* parent)
{
   // An existing peer is returned as it is and parent is then ignored. Without a factory the
   // result is null, which callers must accept.
   if (mpWXQuilObj != nullptr) return mpWXQuilObj;
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory != nullptr) mpWXQuilObj = factory->CreateTexturePhasePeer(parent, *this);
   return mpWXQuilObj;
}

void TexturePhaseMarchDollase::WXDelete()
{
   if (mpWXQuilObj == nullptr) return;
   DebugMessage(5, "TexturePhaseMarchDollase::WXDelete()");
   delete mpWXQuilObj;
   mpWXQuilObj = nullptr;
}

void TexturePhaseMarchDollase::WXNotifyDelete()
{
   // Only forgets the pointer, for a peer destroyed elsewhere; otherwise WXDelete or the
   // destructor would delete it a second time.
   mpWXQuilObj = nullptr;
}

void TexturePhaseMarchDollase::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "TexturePhaseMarchDollase::XMLOutput():");
   XMLQuilTag element("TexturePhaseMarchDollase");
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   const REAL* values[5] = {&mFraction, &mMarchCoeff, &mH, &mK, &mL};
   for (int field = 0; field < 5; ++field)
   {
      mpTextureMarchDollase->GetPar(values[field])
          .XMLOutput(os, kElementParName[field], indent + 1);
      os << "\n";
   }
   element.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   DebugMessageLeave(5, "TexturePhaseMarchDollase::XMLOutput():");
}

void TexturePhaseMarchDollase::ReadElement(std::istream& is, REAL values[5],
                                           std::vector<RefinablePar>& parameters)
{
   for (;;)
   {
      XMLQuilTag tag;
      is >> tag;
      // Tested before the stream state, so a complete element is accepted whatever state reading
      // its end tag left behind.
      if (tag.GetName() == "TexturePhaseMarchDollase" && tag.IsEndTag()) break;
      if (!is)
         throw QuilmoreException("TexturePhaseMarchDollase::XMLInput(): the input ends inside a "
                                 "TexturePhaseMarchDollase element");
      if (tag.GetName() != "Par" || tag.IsEndTag()) continue;
      const std::string name = tag.GetAttributeValueOrEmpty("Name");
      for (int field = 0; field < 5; ++field)
         if (name == kElementParName[field])
            parameters[static_cast<std::size_t>(field)].XMLInput(is, tag);
   }
   // Checked only after the whole element, because H, K and L are judged together: going from (1,
   // 0, 0) to (0, 0, 1) passes through (0, 0, 0) once H is read.
   const std::string problem = TextureMarchDollase::PhaseValuesProblem(values);
   if (!problem.empty())
      throw QuilmoreException("TexturePhaseMarchDollase::XMLInput(): " + problem +
                              "; the texture phase is not read");
}

void TexturePhaseMarchDollase::XMLInput(std::istream& is, const XMLQuilTag&)
{
   DebugMessageEnter(5, "TexturePhaseMarchDollase::XMLInput():");
   TextureMarchDollase& owner = *mpTextureMarchDollase;
   REAL* members[5] = {&mFraction, &mMarchCoeff, &mH, &mK, &mL};
   // Read into copies first: the phase changes only when the whole element
   // is read and sound.
   REAL values[5];
   std::vector<RefinablePar> parameters;
   for (int field = 0; field < 5; ++field)
   {
      // Starting from the current value and attributes lets a field that is absent from the
      // element keep both.
      values[field] = *members[field];
      parameters.push_back(TextureMarchDollase::MakePhaseParameter(field, 0, values + field));
      parameters.back().CopyAttributes(owner.GetPar(members[field]));
   }
   ReadElement(is, values, parameters);
   for (int field = 0; field < 5; ++field)
   {
      // The owner's parameter is updated, not replaced: the temporary one points into the local
      // values array, which is gone after the return.
      RefinablePar& par = owner.GetPar(members[field]);
      par.CopyAttributes(parameters[static_cast<std::size_t>(field)]);
      par.SetValue(values[field]);
   }
   DebugMessageLeave(5, "TexturePhaseMarchDollase::XMLInput()");
}
} // namespace Quilmore
