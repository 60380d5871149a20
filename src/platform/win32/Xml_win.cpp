// The XML reader on Windows' own XmlLite, loaded at run time (MinGW has no
// import library for it), over a memory stream from shlwapi, loaded likewise.
#include <windows.h>

#include <initguid.h>
#include <objbase.h>
#include <xmllite.h>

#include "platform/Xml.h"
#include "platform/win32/LateDll_win.h"

namespace {

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
using CreateMemStream = IStream*(WINAPI*)(const BYTE*, UINT);

struct Functions {
    CreateReader createReader = nullptr;
    CreateMemStream createStream = nullptr;
};

void* Load(const wchar_t* dll, const char* name) {
    HMODULE module = platform::win32::LoadSystemDll(dll);
    return module == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(module, name));
}

const Functions& Loaded() {
    static const Functions functions = [] {
        Functions f;
        f.createReader = reinterpret_cast<CreateReader>(Load(L"xmllite.dll", "CreateXmlReader"));
        f.createStream =
            reinterpret_cast<CreateMemStream>(Load(L"shlwapi.dll", "SHCreateMemStream"));
        return f;
    }();
    return functions;
}

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) p->Release();
    }
};

using Getter = HRESULT (STDMETHODCALLTYPE IXmlReader::*)(LPCWSTR*, UINT*);

bool Get(IXmlReader* reader, Getter get, std::size_t maxText, std::u16string_view& out) {
    const WCHAR* text = nullptr;
    UINT length = 0;
    if (FAILED((reader->*get)(&text, &length)) || length > maxText) return false;
    out = text == nullptr ? std::u16string_view()
                          : std::u16string_view(reinterpret_cast<const char16_t*>(text), length);
    return true;
}

bool Names(IXmlReader* reader, std::size_t maxText, platform::XmlEvent& e) {
    return Get(reader, &IXmlReader::GetPrefix, maxText, e.prefix) &&
           Get(reader, &IXmlReader::GetLocalName, maxText, e.localName) &&
           Get(reader, &IXmlReader::GetNamespaceUri, maxText, e.namespaceUri);
}

}  // namespace

namespace platform {

bool ReadXml(const std::uint8_t* data, std::size_t size, const XmlLimits& limits,
             util::FunctionRef<void(const XmlEvent& event)> sink) {
    const Functions& f = Loaded();
    if (f.createReader == nullptr || f.createStream == nullptr || size == 0 ||
        size > 0x7FFFFFFF) {
        return false;
    }
    Released<IStream> stream{f.createStream(data, static_cast<UINT>(size))};
    Released<IXmlReader> reader;
    if (stream.p == nullptr ||
        FAILED(f.createReader(IID_IXmlReader, reinterpret_cast<void**>(&reader.p), nullptr)) ||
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
        XmlEvent e;
        switch (type) {
        case XmlNodeType_Element: {
            UINT depth = 0;
            if (FAILED(r->GetDepth(&depth)) || depth >= limits.maxDepth) return false;
            const bool empty = r->IsEmptyElement() != FALSE;
            if (!Names(r, limits.maxText, e)) return false;
            sink(e);
            e.kind = XmlEvent::Attribute;
            for (hr = r->MoveToFirstAttribute(); hr == S_OK; hr = r->MoveToNextAttribute()) {
                if (!Names(r, limits.maxText, e) ||
                    !Get(r, &IXmlReader::GetValue, limits.maxText, e.value)) {
                    return false;
                }
                sink(e);
            }
            if (FAILED(hr)) return false;
            r->MoveToElement();
            if (!empty) break;
            [[fallthrough]];
        }
        case XmlNodeType_EndElement:
            e = XmlEvent();
            e.kind = XmlEvent::End;
            sink(e);
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
            e.kind = XmlEvent::Text;
            if (!Get(r, &IXmlReader::GetValue, limits.maxText, e.value)) return false;
            sink(e);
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
