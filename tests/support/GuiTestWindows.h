#ifndef QUILMORE_TESTS_SUPPORT_GUITESTWINDOWS_H
#define QUILMORE_TESTS_SUPPORT_GUITESTWINDOWS_H

// What the GUI tests build their windows in:
// - TestPage: a shown frame holding one scrolled page with a sizer, as a
//   notebook page of the main window; the frame dies with the scope;
// - ScopedPeerFactory: the program's peer factory, installed for the scope;
// - CapturedUserMessages: what gInformUser receives during the scope.

#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "gui/WXQuilPeerFactory.h"
#include "support/WxTestSupport.h"

namespace QuilmoreTest
{
class TestPage
{
public:
   TestPage()
       : frame(new wxFrame(nullptr, wxID_ANY, "Test page", wxPoint(20, 20), wxSize(800, 700))),
         page(new wxScrolledWindow(frame, wxID_ANY))
   {
      page->SetScrollRate(10, 10);
      page->SetSizer(new wxBoxSizer(wxVERTICAL));
      wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
      frameSizer->Add(page, 1, wxEXPAND);
      frame->SetSizer(frameSizer);
      frame->Show(true);
      frame->Layout();
      PumpEvents();
   }
   ~TestPage()
   {
      frame->Destroy();
      PumpEvents();
   }
   TestPage(const TestPage&) = delete;
   TestPage& operator=(const TestPage&) = delete;

   // Puts a window into the page's sizer, as the main window does with a
   // registry window.
   void Hold(wxWindow& window)
   {
      page->GetSizer()->Add(&window, 0, 0, 0);
      page->Layout();
   }

   wxFrame* frame;
   wxScrolledWindow* page;
};

class ScopedPeerFactory : public Quilmore::WXQuilPeerFactory
{
public:
   ScopedPeerFactory() { Install(); }
   ~ScopedPeerFactory() override { Remove(); }
};

class CapturedUserMessages
{
public:
   CapturedUserMessages() : mPrevious(Quilmore::gInformUser)
   {
      Messages().clear();
      Quilmore::gInformUser = &Capture;
   }
   ~CapturedUserMessages() { Quilmore::gInformUser = mPrevious; }
   const std::vector<std::string>& messages() const { return Messages(); }

private:
   static std::vector<std::string>& Messages()
   {
      static std::vector<std::string> messages;
      return messages;
   }
   static void Capture(const std::string& message) { Messages().push_back(message); }
   Quilmore::InformUserFunction mPrevious;
};
} // namespace QuilmoreTest

#endif
