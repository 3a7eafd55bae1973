// The Fenske-Hall Z-matrix reader on arbitrary bytes. An accepted text
// gives a molecule with finite coordinates whose export reads back as the
// same rows; a refused text leaves the molecule without rows.
//
// Refused texts raise QuilmoreException, whose emergency save writes a file
// into the working directory: run the fuzzer from a scratch directory, with
// -close_fd_mask=1 to silence the console lines:
//    mkdir -p /tmp/fuzz_fenskehall && cd /tmp/fuzz_fenskehall &&
//    fuzz_fenskehall -close_fd_mask=1 -max_len=4096 corpus/
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ZScatterer.h"

using namespace Quilmore;

namespace
{
Crystal& FuzzCrystal()
{
   static Crystal* const crystal = new Crystal(9.f, 10.f, 11.f, 1.5f, 1.6f, 1.7f, "P1");
   return *crystal;
}

bool HasFiniteCoordinates(const ZScatterer& molecule)
{
   const QuilVector<REAL>& x = molecule.GetXCoord();
   const QuilVector<REAL>& y = molecule.GetYCoord();
   const QuilVector<REAL>& z = molecule.GetZCoord();
   for (long i = 0; i < molecule.GetNbZAtom(); ++i)
      if (!std::isfinite(x(i)) || !std::isfinite(y(i)) || !std::isfinite(z(i))) return false;
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   Crystal& crystal = FuzzCrystal();
   auto molecule = std::make_unique<ZScatterer>("fuzz", &crystal, 0.1f, 0.2f, 0.3f, 0, 0, 0);
   std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
   try
   {
      molecule->ImportFenskeHallZMatrix(is);
   }
   catch (const QuilmoreException&)
   {
      if (molecule->GetNbZAtom() != 0) __builtin_trap();
      return 0;
   }
   if (!HasFiniteCoordinates(*molecule)) __builtin_trap();
   // A count of 0 reads as no row, and no row is written as no text.
   if (molecule->GetNbZAtom() == 0) return 0;
   std::ostringstream exported;
   molecule->ExportFenskeHallZMatrix(exported);
   auto again = std::make_unique<ZScatterer>("again", &crystal, 0.1f, 0.2f, 0.3f, 0, 0, 0);
   std::istringstream back(exported.str());
   again->ImportFenskeHallZMatrix(back);
   if (again->GetNbZAtom() != molecule->GetNbZAtom()) __builtin_trap();
   for (long i = 0; i < molecule->GetNbZAtom(); ++i)
      if (again->GetZBondAtom(i) != molecule->GetZBondAtom(i)) __builtin_trap();
   return 0;
}
