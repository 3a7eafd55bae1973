// libFuzzer target: the setting analysis of every group the Hall parser
// accepts. A type found must come with a change of basis that maps the
// group onto the reference setting of its number, and the Hall symbol
// written with that change must parse back to the same group.
#include <cstddef>
#include <cstdint>
#include <string>

#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgnumberdata.h"
#include "spacegroup/sgsetting.h"
#include "spacegroup/sgtidy.h"

using namespace Quilmore;

namespace
{
bool TidyEqual(SgOps a, SgOps b)
{
   return SgOpsTidy(a) == 0 && SgOpsTidy(b) == 0 && SgOpsCompare(a, b) == 0;
}

SgOps Parsed(const char* symbol)
{
   SgOps ops;
   SgOpsClear(ops);
   if (SgOpsParseHall(symbol, ops, SgHall_Strict) < 0) __builtin_trap();
   return ops;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const std::string text(reinterpret_cast<const char*>(data), size);
   SgClearError();
   SgOps ops;
   SgOpsClear(ops);
   if (SgOpsParseHall(text.c_str(), ops, 0) < 0) return 0;
   SgChangeOfBasis cb;
   const int number = SgSpaceGroupType(ops, &cb);
   if (number > 230) __builtin_trap();
   if (number <= 0) return 0;
   SgOps moved = ops;
   if (SgOpsChangeBasis(moved, cb) != 0 || !TidyEqual(moved, Parsed(SgReferenceHallSymbol(number))))
      __builtin_trap();
   char written[128];
   // A change of basis too long to write is refused, not mis-written.
   if (SgBuildHallSymbol(number, cb, written, sizeof(written)) && !TidyEqual(Parsed(written), ops))
      __builtin_trap();
   SgClearError();
   return 0;
}
