// The XML reader on Windows' own XmlLite, loaded at run time (MinGW has no
// import library for it).
#include <windows.h>

#include <initguid.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include "platform/Xml.h"

namespace {

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateReader ReaderFactory() {
    static CreateReader create = [] {
        HMODULE dll = LoadLibraryW(L"xmllite.dll");
        return dll == nullptr ? nullptr
                              : reinterpret_cast<CreateReader>(reinterpret_cast<void*>(
                                    GetProcAddress(dll, "CreateXmlReader")));
    }();
    return create;
}

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) p->Release();
    }
};

std::u16string Text(const WCHAR* text, UINT length) {
    return text == nullptr ? std::u16string()
                           : std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

bool Names(IXmlReader* reader, std::size_t maxText, std::u16string& prefix, std::u16string& local,
           std::u16string& ns) {
    const WCHAR* text = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetPrefix(&text, &length)) || length > maxText) return false;
    prefix = Text(text, length);
    if (FAILED(reader->GetLocalName(&text, &length)) || length > maxText) return false;
    local = Text(text, length);
    if (FAILED(reader->GetNamespaceUri(&text, &length)) || length > maxText) return false;
    ns = Text(text, length);
    return true;
}

bool Value(IXmlReader* reader, std::size_t maxText, std::u16string& value) {
    const WCHAR* text = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetValue(&text, &length)) || length > maxText) return false;
    value = Text(text, length);
    return true;
}

}  // namespace

namespace platform {

bool ReadXml(const std::uint8_t* data, std::size_t size, const XmlLimits& limits,
             std::vector<XmlNode>& nodes) {
    const CreateReader create = ReaderFactory();
    if (create == nullptr || size == 0 || size > 0x7FFFFFFF) return false;
    Released<IStream> stream{SHCreateMemStream(data, static_cast<UINT>(size))};
    Released<IXmlReader> reader;
    if (stream.p == nullptr ||
        FAILED(create(IID_IXmlReader, reinterpret_cast<void**>(&reader.p), nullptr)) ||
        FAILED(reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader.p->SetProperty(XmlReaderProperty_MaxElementDepth, limits.maxDepth)) ||
        FAILED(reader.p->SetInput(stream.p))) {
        return false;
    }
    IXmlReader* r = reader.p;
    XmlNodeType type;
    HRESULT hr;
    // Every node takes at least a byte; Wine's reader can repeat a node for ever
    // at the end of a cut text.
    std::size_t reads = 0;
    while ((hr = r->Read(&type)) == S_OK) {
        if (++reads > size) return false;
        XmlNode node;
        switch (type) {
        case XmlNodeType_Element: {
            UINT depth = 0;
            if (FAILED(r->GetDepth(&depth)) || depth >= limits.maxDepth) return false;
            const bool empty = r->IsEmptyElement() != FALSE;
            if (!Names(r, limits.maxText, node.prefix, node.localName, node.namespaceUri))
                return false;
            for (hr = r->MoveToFirstAttribute(); hr == S_OK; hr = r->MoveToNextAttribute()) {
                XmlAttribute a;
                if (!Names(r, limits.maxText, a.prefix, a.localName, a.namespaceUri) ||
                    !Value(r, limits.maxText, a.value)) {
                    return false;
                }
                node.attributes.push_back(std::move(a));
            }
            if (FAILED(hr)) return false;
            r->MoveToElement();
            XmlNode end;
            if (empty) {
                end.kind = XmlNode::End;
                end.prefix = node.prefix;
                end.localName = node.localName;
                end.namespaceUri = node.namespaceUri;
            }
            nodes.push_back(std::move(node));
            if (empty) nodes.push_back(std::move(end));
            break;
        }
        case XmlNodeType_EndElement:
            node.kind = XmlNode::End;
            if (!Names(r, limits.maxText, node.prefix, node.localName, node.namespaceUri))
                return false;
            nodes.push_back(std::move(node));
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
            node.kind = XmlNode::Text;
            if (!Value(r, limits.maxText, node.text)) return false;
            nodes.push_back(std::move(node));
            break;
        case XmlNodeType_DocumentType:
            return false;
        default:
            break;
        }
    }
    return hr == S_FALSE;
}

}  // namespace platform
