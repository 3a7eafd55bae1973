#ifndef QUILMORE_GUI_WXQUILERRORREPORT_H
#define QUILMORE_GUI_WXQUILERRORREPORT_H

#include <string>

class wxWindow;

namespace Quilmore
{
// What the user is told about an error that stopped a command. The model
// has already written it on the console and saved every object (Quilmore
// <time>.xml) when it raised it; the GUI then shows it and goes on.

// The text for the exception being handled: a QuilmoreException's message,
// a generic text for the integers that array and index errors throw, the
// what() of a standard exception. Call it inside a catch block.
std::string DescribeCurrentException();
// Shows that text in a message dialog over parent (null: no parent). Call it
// inside a catch block; it never throws.
void ShowCurrentException(wxWindow* parent);
} // namespace Quilmore

#endif
