#ifndef QUILMORE_PERSISTENCE_SCATTERINGDATAXML_H
#define QUILMORE_PERSISTENCE_SCATTERINGDATAXML_H

namespace Quilmore
{
class ScatteringData;
class XMLElementReader;
class XMLQuilTag;

// The start-tag attributes that the elements of single-crystal data and of
// crystalline phases share: "Name" and "Crystal", the name of the data's
// crystal. Data without a crystal have no "Crystal" attribute.
void AddCrystalAttribute(XMLQuilTag& tag, const ScatteringData& data);
// "Name" renames the data; "Crystal" attaches the crystal of
// gCrystalRegistry that it names (the last of the name). Crystals come
// first in a file: a name that no crystal bears raises QuilmoreException
// through the element's reader.
void ReadNameAndCrystal(ScatteringData& data, const XMLElementReader& reader,
                        const XMLQuilTag& startTag);
} // namespace Quilmore

#endif
