// libFuzzer target: any bytes as a Hall symbol (both parse modes) and as an
// "x,y,z" operator. A parsed group is also tidied and classified, so that
// every group the parser accepts passes through the rest of the library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgformat.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgtidy.h"
#include "spacegroup/sgtype.h"

using namespace Quilmore;

namespace
{
// Every operation of an accepted group, written as "x,y,z" text, reads back
// unchanged.
void ExpectOperationsReadBack(const SgOps& ops)
{
   for (int k = 0; k < ops.nSeitz; k++)
   {
      char text[256];
      const SgSeitzOp& op = ops.Seitz[k];
      if (!RTMx2XYZ(op.R, op.T, 1, SgSTBF, false, false, false, text, sizeof(text)))
         __builtin_trap();
      int read[12];
      if (SgParseXYZ(text, 0, read, 1, SgSTBF) < 0) __builtin_trap();
      for (int i = 0; i < 9; i++)
         if (read[i] != op.R[i]) __builtin_trap();
      for (int i = 0; i < 3; i++)
         if (read[9 + i] != op.T[i]) __builtin_trap();
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // The parsers read NUL-terminated texts: stop at the first NUL as a
   // caller's string would.
   const std::string text(reinterpret_cast<const char*>(data), size);
   const char* symbol = text.c_str();
   for (int flags : {0, SgHall_Strict, SgHall_MatrixSymbolsOnly})
   {
      SgClearError();
      SgOps ops;
      SgOpsClear(ops);
      const int result = SgOpsParseHall(symbol, ops, flags);
      if (result < 0)
      {
         // The reported position lies inside the text or at its end.
         if (static_cast<size_t>(-result - 1) > text.size()) __builtin_trap();
         continue;
      }
      ExpectOperationsReadBack(ops);
      SgOps tidy = ops;
      if (SgOpsTidy(tidy) == 0) SgPointGroup(tidy);
      SgLatticeLetter(ops.nLTr, ops.LTr);
   }
   int rtmx[12];
   const int end = SgParseXYZ(symbol, ')', rtmx, 12, 72);
   if (end > static_cast<int>(text.size()) + 1 ||
       (end < 0 && static_cast<size_t>(-end - 1) > text.size()))
      __builtin_trap();
   SgClearError();
   return 0;
}
