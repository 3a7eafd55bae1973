#ifndef QUILMORE_TESTS_SUPPORT_SCREENCAPTURE_H
#define QUILMORE_TESTS_SUPPORT_SCREENCAPTURE_H

// Pictures of the screen for the screenshot tests (named ...OnTheScreen):
//    const wxImage image = QuilmoreTest::Screenshot(frame->GetScreenRect());
//    QuilmoreTest::SavePng(image, "main-window.png", "the main window");
// Under GTK 3 a later wxScreenDC of the same process shows the screen as
// the first one saw it, so a screenshot test must be the first capture of
// its process (CTest runs each test in a process of its own).

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdio>
#include <string>

namespace QuilmoreTest
{
inline wxImage Screenshot(const wxRect& area)
{
   wxBitmap shot(area.width, area.height, 24);
   {
      wxScreenDC screen;
      wxMemoryDC memory(shot);
      memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
   }
   return shot.ConvertToImage();
}

inline long CountPixels(const wxImage& image, const wxRect& within, bool (*matches)(int, int, int))
{
   long count = 0;
   for (int x = within.x; x < within.GetRight(); ++x)
      for (int y = within.y; y < within.GetBottom(); ++y)
         if (matches(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) ++count;
   return count;
}

// Saves the image in the tests' output folder and prints its path.
inline void SavePng(const wxImage& image, const std::string& fileName, const std::string& what)
{
   if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
   const std::string path = std::string(QUILMORE_TEST_OUTPUT_DIR) + "/" + fileName;
   ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
   std::printf("Screenshot of %s: %s\n", what.c_str(), path.c_str());
}
} // namespace QuilmoreTest

#endif
