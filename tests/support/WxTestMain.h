#ifndef QUILMORE_TESTS_SUPPORT_WXTESTMAIN_H
#define QUILMORE_TESTS_SUPPORT_WXTESTMAIN_H

// The main of a GUI test program: the GUI library is started once, with
// the application object App, around all the tests; its failed assertions
// fail the running test. Without a display the tests are skipped.
//    int main(int argc, char** argv) { return QuilmoreTest::RunGuiTests<MyTestApp>(argc, argv); }

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define QUILMORE_GUI_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILMORE_GUI_TESTS_UNDER_ASAN 1
#endif
#endif

namespace QuilmoreTest
{
inline void FailTestOnAssertion(const wxString& file, int line, const wxString& function,
                                const wxString& condition, const wxString& message)
{
   ADD_FAILURE_AT(std::string(file.utf8_str()).c_str(), line)
       << "GUI library assertion in " << function.utf8_str() << ": " << condition.utf8_str() << " "
       << message.utf8_str();
}

template <class App> int RunGuiTests(int argc, char** argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
   // No accessibility bus: nothing to talk to under a virtual display.
   setenv("NO_AT_BRIDGE", "1", 0);
   // The 3D views: llvmpipe renders on the drawing thread (many test
   // programs share the machine), and Mesa's shader disk cache, whose
   // thread is still busy at exit, stays off (LeakSanitizer's exit check
   // crashed while stopping it).
   setenv("LP_NUM_THREADS", "0", 0);
   setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#ifdef QUILMORE_GUI_TESTS_UNDER_ASAN
   // No image loaders: GTK would load its SVG loader (librsvg, with
   // thread-local storage of its own) for the check marks of ticked boxes,
   // and LeakSanitizer's check at exit, reading the thread-local storage of
   // the libraries loaded late (Mesa's among them), has crashed now and then
   // when it was there. The boxes then show no check mark.
   setenv("GDK_PIXBUF_MODULE_FILE", "/dev/null", 0);
#endif
   wxApp::SetInstance(new App);
   if (!wxEntryStart(argc, argv))
   {
      std::fprintf(stderr, "No display: the GUI tests are skipped.\n");
      ::testing::GTEST_FLAG(filter) = "-*";
      return RUN_ALL_TESTS();
   }
   wxSetAssertHandler(&FailTestOnAssertion);
   std::setlocale(LC_NUMERIC, "C");
   const int result = RUN_ALL_TESTS();
   wxTheApp->Yield(true);
   wxEntryCleanup();
   return result;
}
} // namespace QuilmoreTest

#endif
