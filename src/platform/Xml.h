// A pull reader of XML documents (XmlLite on Windows), read whole into nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct XmlAttribute {
    std::u16string prefix, localName, namespaceUri, value;
};

// Start and End carry the element's names; Text carries text or CDATA (text
// of white space alone between elements is left out). An
// empty element gives a Start and an End. Namespace declarations are among a
// Start's attributes as written (prefix "xmlns", or local name "xmlns").
struct XmlNode {
    enum Kind { Start, End, Text };
    Kind kind = Start;
    std::u16string prefix, localName, namespaceUri;
    std::u16string text;
    std::vector<XmlAttribute> attributes;
};

struct XmlLimits {
    unsigned maxDepth = 32;
    std::size_t maxText = 4096;  // UTF-16 units in one text node
};

// Reads the document in data; false when it is not well-formed, declares a DTD,
// nests deeper than maxDepth, holds a longer text or gives more nodes than it
// has bytes. nodes is then incomplete.
bool ReadXml(const std::uint8_t* data, std::size_t size, const XmlLimits& limits,
             std::vector<XmlNode>& nodes);

}  // namespace platform
