// The XML reader on libxml2's xmlTextReader, in place of XmlLite.
#include <libxml/xmlreader.h>

#include <string>

#include "platform/Xml.h"

namespace {

std::u16string FromUtf8(const xmlChar* text) {
    std::u16string out;
    if (text == nullptr) return out;
    const unsigned char* p = text;
    while (*p != 0) {
        std::uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0) c &= 0x3Fu >> extra;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

void Quiet(void*, const char*, ...) {}

// libxml2 sets up its globals once, before any worker thread reads.
[[maybe_unused]] const bool parserReady = [] {
    xmlInitParser();
    return true;
}();

struct Reader {
    xmlTextReaderPtr reader;
    explicit Reader(xmlTextReaderPtr r) : reader(r) {}
    ~Reader() {
        if (reader != nullptr) xmlFreeTextReader(reader);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

}  // namespace

namespace platform {

bool ReadXml(const std::uint8_t* data, std::size_t size, const XmlLimits& limits,
             util::FunctionRef<void(const XmlEvent& event)> sink) {
    xmlSetGenericErrorFunc(nullptr, Quiet);
    Reader r(xmlReaderForMemory(reinterpret_cast<const char*>(data), static_cast<int>(size),
                                nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (r.reader == nullptr) return false;
    int status;
    std::size_t reads = 0;
    while ((status = xmlTextReaderRead(r.reader)) == 1) {
        if (++reads > size) return false;
        const int type = xmlTextReaderNodeType(r.reader);
        const int depth = xmlTextReaderDepth(r.reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE ||
            type == XML_READER_TYPE_ENTITY) {
            return false;
        }
        if (depth < 0 || static_cast<unsigned>(depth) >= limits.maxDepth) return false;
        if (type == XML_READER_TYPE_ELEMENT || type == XML_READER_TYPE_END_ELEMENT) {
            const std::u16string prefix = FromUtf8(xmlTextReaderConstPrefix(r.reader));
            const std::u16string localName = FromUtf8(xmlTextReaderConstLocalName(r.reader));
            const std::u16string namespaceUri = FromUtf8(xmlTextReaderConstNamespaceUri(r.reader));
            XmlEvent node;
            node.kind = type == XML_READER_TYPE_ELEMENT ? XmlEvent::Start : XmlEvent::End;
            node.prefix = prefix;
            node.localName = localName;
            node.namespaceUri = namespaceUri;
            const bool empty =
                type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(r.reader);
            sink(node);
            if (type == XML_READER_TYPE_ELEMENT) {
                while (xmlTextReaderMoveToNextAttribute(r.reader) == 1) {
                    const std::u16string aPrefix = FromUtf8(xmlTextReaderConstPrefix(r.reader));
                    const std::u16string aLocal = FromUtf8(xmlTextReaderConstLocalName(r.reader));
                    const std::u16string aNs = FromUtf8(xmlTextReaderConstNamespaceUri(r.reader));
                    const std::u16string value = FromUtf8(xmlTextReaderConstValue(r.reader));
                    if (value.size() > limits.maxText) return false;
                    XmlEvent a;
                    a.kind = XmlEvent::Attribute;
                    a.prefix = aPrefix;
                    a.localName = aLocal;
                    a.namespaceUri = aNs;
                    a.value = value;
                    sink(a);
                }
                xmlTextReaderMoveToElement(r.reader);
            }
            if (empty) {
                node.kind = XmlEvent::End;
                sink(node);
            }
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
            const std::u16string text = FromUtf8(xmlTextReaderConstValue(r.reader));
            if (text.size() > limits.maxText) return false;
            XmlEvent node;
            node.kind = XmlEvent::Text;
            node.value = text;
            sink(node);
        }
    }
    return status == 0;
}

}  // namespace platform
