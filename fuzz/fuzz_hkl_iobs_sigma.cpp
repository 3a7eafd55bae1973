// The single-crystal importer of h k l Iobs sigma rows (with header lines) on
// arbitrary bytes (fuzz/HklImportFuzzRead.h says the input's first line and
// what is checked).
//
// Refused files raise QuilmoreException, whose emergency save writes a file
// into the working directory: run the fuzzer from a scratch directory, with
// -close_fd_mask=1 to silence the console lines:
//    mkdir -p /tmp/fuzz_hkl_iobs_sigma && cd /tmp/fuzz_hkl_iobs_sigma &&
//    fuzz_hkl_iobs_sigma -close_fd_mask=1 corpus/ <repository>/fuzz/seeds/hkl/
// Inputs that failed once are kept in tests/data/hkl-import/ and replayed by
// the diffraction tests.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/HklImportFuzzRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   const std::string bytes(reinterpret_cast<const char*>(data), size);
   if (!QuilmoreFuzz::ImportHklFuzzInput(bytes, true)) __builtin_trap();
   return 0;
}
