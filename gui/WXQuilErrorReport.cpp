/*
 * Turns the exception in flight into a text for the user, sorting it by type, and shows that text
 * in an error dialog.
 */
#include "gui/WXQuilErrorReport.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "gui/WXQuilDialogs.h"

#include <wx/defs.h>

#include <exception>

namespace Quilmore
{
std::string DescribeCurrentException()
{
   try
   {
      // A bare throw raises the exception being handled again, so the clauses below can tell its
      // type; with none being handled it would call std::terminate.
      throw;
   }
   catch (const QuilmoreException& error)
   {
      return error.GetMessage();
   }
   catch (int)
   {
      return "An internal error (an index or array size out of range) stopped the command; "
             "the console tells more.";
   }
   catch (long)
   {
      return "An internal error (a singular matrix) stopped the command; the console tells more.";
   }
   catch (const std::exception& error)
   {
      return std::string("The command failed: ") + error.what();
   }
   catch (...)
   {
      return "An unknown error stopped the command.";
   }
}

void ShowCurrentException(wxWindow* parent)
{
   // Building the text or opening the dialog may itself throw; that ends here.
   try
   {
      const std::string text = DescribeCurrentException();
      WriteConsoleLine("Error shown to the user: " + text);
      GetQuilDialogs().ShowMessage(parent, text, "Error", wxOK | wxICON_ERROR);
   }
   catch (...)
   {
      WriteConsoleLine("An error could not be shown to the user.");
   }
}
} // namespace Quilmore
