#include "persistence/XMLElementWriter.h"

#include <ostream>

#include "refinable/IO.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
void WriteXMLTagLine(std::ostream& os, const int level, const XMLQuilTag& tag)
{
   WriteXMLIndentation(os, level);
   os << tag;
   os.put('\n');
}

void WriteXMLParLines(std::ostream& os, const int level, const RefinableObj& owner,
                      const std::vector<XMLParName>& pars)
{
   for (const XMLParName& par : pars)
   {
      const long index = owner.FindPar(par.value);
      if (index < 0) continue;
      owner.GetPar(index).XMLOutput(os, par.name, level);
      os.put('\n');
   }
}
} // namespace Quilmore
