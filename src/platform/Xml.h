// A pull reader of XML documents (XmlLite on Windows) that hands each node to
// a sink as it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/Callable.h"

namespace platform {

// Start carries an element's names, then one Attribute event per attribute
// (namespace declarations among them as written: prefix "xmlns", or local name
// "xmlns"); Text carries text or CDATA (white space alone between elements is
// left out); End closes the innermost element (its names may be left out). An
// empty element gives a Start and an End. The views are valid only during the call.
struct XmlEvent {
    enum Kind { Start, Attribute, Text, End };
    Kind kind = Start;
    std::u16string_view prefix, localName, namespaceUri;
    std::u16string_view value;  // an attribute's value, or the text
};

struct XmlLimits {
    unsigned maxDepth = 32;
    std::size_t maxText = 4096;  // UTF-16 units in one text node
};

// Reads the document in data; false when it is not well-formed, declares a DTD,
// nests deeper than maxDepth, holds a longer text or gives more nodes than it
// has bytes. The sink is called for each event as it is read, and may then
// have seen part of it.
bool ReadXml(const std::uint8_t* data, std::size_t size, const XmlLimits& limits,
             util::FunctionRef<void(const XmlEvent& event)> sink);

}  // namespace platform
