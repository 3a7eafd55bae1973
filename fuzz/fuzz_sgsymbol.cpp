// Symbol lookup and SpaceGroup construction from arbitrary text: no symbol,
// however malformed, may crash or read out of bounds, and a symbol that
// cannot be read must leave the group valid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/Debug.h"
#include "spacegroup/SpaceGroup.h"
#include "spacegroup/sgsymbols.h"

namespace
{
void IgnoreMessage(const std::string&) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   using namespace Quilmore;
   gDebugLevel = 11;
   gInformUser = IgnoreMessage;
   const std::string text(reinterpret_cast<const char*>(data), size);
   for (const char convention : {'A', 'I', 'x'})
   {
      SgTableEntry entry;
      SgLookupSymbol(convention, text.c_str(), &entry);
   }
   // A fresh group per input: an unreadable symbol then rebuilds only P1.
   SpaceGroup group;
   group.ChangeSpaceGroup(text);
   // The group is always one that was built successfully.
   if (group.GetNbSymmetrics() < 1 || group.GetSgOps().nLTr < 1) __builtin_trap();
   group.GetAllSymmetrics(0.1f, 0.2f, 0.3f, false, false, true);
   group.IsSystematicallyAbsent(1, 2, 3);
   return 0;
}
