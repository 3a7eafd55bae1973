/*
 * Stores the crystal link of scattering data as a name in the start tag, and on reading turns that
 * name back into a registered crystal.
 */
#include "persistence/ScatteringDataXML.h"

#include "diffraction/ScatteringData.h"
#include "model/Crystal.h"
#include "persistence/XMLElementReader.h"
#include "refinable/IO.h"

namespace Quilmore
{
void AddCrystalAttribute(XMLQuilTag& tag, const ScatteringData& data)
{
   if (data.HasCrystal()) tag.AddAttribute("Crystal", data.GetCrystal().GetName());
}

void ReadNameAndCrystal(ScatteringData& data, const XMLElementReader& reader,
                        const XMLQuilTag& startTag)
{
   // An attribute missing from the tag leaves the name or crystal held before.
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      const std::string& value = startTag.GetAttributeValue(i);
      if (startTag.GetAttributeName(i) == "Name") data.SetName(value);
      if (startTag.GetAttributeName(i) == "Crystal")
         data.SetCrystal(reader.FindCrystal(startTag, value));
   }
}
} // namespace Quilmore
