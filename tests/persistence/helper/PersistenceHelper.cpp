// The object-file tests' second program, so that a file is loaded in a
// fresh process, with nothing of the saving one left in memory:
//
//   quilmore_persistence_helper roundtrip IN OUT
//      Takes the locale of the environment (C++ global locale and C
//      locale), prints the decimal point it gives ("decimal point: ,"),
//      loads IN and saves everything to OUT.
//   quilmore_persistence_helper save-forever FILE NBATOM
//      Saves a crystal of NBATOM atoms to FILE again and again, renamed
//      "generation N" before each save, until it is killed; prints "saved"
//      after the first save.
//   quilmore_persistence_helper write-examples DIRECTORY
//      Saves the tests' environments as every-kind.xml and small.xml (the
//      seeds of fuzz/fuzz_loadfile.cpp in tests/data/persistence/).
//
// Exit status 0 on success, 2 on a QuilmoreException, 3 on another error.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <string>

#include "foundations/QuilmoreException.h"
#include "persistence/IO.h"
#include "persistence/ObjectFileFixtures.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILMORE_HELPER_PAUSES_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILMORE_HELPER_PAUSES_LEAK_CHECK 1
#endif
#endif
#ifdef QUILMORE_HELPER_PAUSES_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

using namespace Quilmore;

namespace
{
// The C library keeps what it allocates to load a locale until the process
// ends: the leak check at exit must not count it.
void TakeTheEnvironmentsLocale()
{
#ifdef QUILMORE_HELPER_PAUSES_LEAK_CHECK
   __lsan_disable();
#endif
   std::locale::global(std::locale(""));
   std::setlocale(LC_ALL, "");
#ifdef QUILMORE_HELPER_PAUSES_LEAK_CHECK
   __lsan_enable();
#endif
}

int RoundTrip(const std::string& in, const std::string& out)
{
   TakeTheEnvironmentsLocale();
   std::cout << "decimal point: "
             << std::use_facet<std::numpunct<char>>(std::locale()).decimal_point() << std::endl;
   XMLQuilFileLoadAllObject(in);
   XMLQuilFileSaveGlobal(out);
   return 0;
}

int SaveForever(const std::string& fileName, const int nbAtom)
{
   Crystal* crystal = new Crystal(20, 21, 22, QuilmoreTest::Radians(90), QuilmoreTest::Radians(101),
                                  QuilmoreTest::Radians(90), "P21/c");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0f);
   crystal->AddScatteringPower(carbon);
   for (int i = 0; i < nbAtom; ++i)
      crystal->AddScatterer(new Atom(static_cast<REAL>(i % 97) / 97, static_cast<REAL>(i % 89) / 89,
                                     static_cast<REAL>(i % 83) / 83, "C" + std::to_string(i),
                                     carbon));
   for (long generation = 0;; ++generation)
   {
      crystal->SetName("generation " + std::to_string(generation));
      XMLQuilFileSaveGlobal(fileName);
      if (generation == 0) std::cout << "saved" << std::endl;
   }
}

int WriteExamples(const std::string& directory)
{
   {
      QuilmoreTest::ScopedObjectsMadeHere scope;
      QuilmoreTest::MakeEveryKindOfObject();
      XMLQuilFileSaveGlobal(directory + "/every-kind.xml");
   }
   QuilmoreTest::ScopedObjectsMadeHere scope;
   QuilmoreTest::MakeSmallEnvironment();
   XMLQuilFileSaveGlobal(directory + "/small.xml");
   return 0;
}
} // namespace

int main(int argc, char** argv)
{
   const std::string command = argc > 1 ? argv[1] : "";
   try
   {
      if (command == "roundtrip" && argc == 4) return RoundTrip(argv[2], argv[3]);
      if (command == "save-forever" && argc == 4) return SaveForever(argv[2], std::stoi(argv[3]));
      if (command == "write-examples" && argc == 3) return WriteExamples(argv[2]);
   }
   catch (const QuilmoreException&)
   {
      return 2;
   }
   catch (const std::exception& error)
   {
      std::cerr << "quilmore_persistence_helper: " << error.what() << std::endl;
      return 3;
   }
   std::cerr << "usage: quilmore_persistence_helper roundtrip IN OUT | save-forever FILE NBATOM "
                "| write-examples DIRECTORY"
             << std::endl;
   return 3;
}
