#ifndef QUILMORE_FOUNDATIONS_CONSOLELINE_H
#define QUILMORE_FOUNDATIONS_CONSOLELINE_H

#include <iostream>
#include <locale>
#include <sstream>

#include "foundations/Debug.h"

namespace Quilmore
{
// One line for the console, built in a stream that starts with the number
// format of std::cout and hands its format back at the end: a FormatFloat in
// one report line leaves the console in fixed notation for the numbers that
// later lines insert plainly, as if the line had been written on std::cout
// itself. The line reaches the console as one unit (WriteConsoleLine).
class ConsoleLine : public std::ostringstream
{
public:
   ConsoleLine()
   {
      imbue(std::locale::classic());
      flags(std::cout.flags());
      precision(std::cout.precision());
   }
   ConsoleLine(const ConsoleLine&) = delete;
   ConsoleLine& operator=(const ConsoleLine&) = delete;
   ~ConsoleLine() override
   {
      std::cout.flags(flags());
      std::cout.precision(precision());
      WriteConsoleLine(str());
   }
};
} // namespace Quilmore

#endif
