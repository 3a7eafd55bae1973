// The tag reader and the "Par" and "Option" readers on arbitrary bytes
// (fuzz/XMLQuilTagFuzzRead.h says what is checked).
//
// Reading errors raise QuilmoreException, whose emergency save writes a file
// into the working directory: run the fuzzer from a scratch directory, with
// -close_fd_mask=1 to silence the console lines:
//    mkdir -p /tmp/fuzz_xmltag && cd /tmp/fuzz_xmltag &&
//    fuzz_xmltag -close_fd_mask=1 corpus/
// Inputs that failed once are kept in tests/data/xmltag/ and replayed by
// the refinable tests.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/XMLQuilTagFuzzRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   const std::string bytes(reinterpret_cast<const char*>(data), size);
   if (!QuilmoreFuzz::ReadXMLFuzzInput(bytes)) __builtin_trap();
   return 0;
}
