// The check-box list of the Win32 toolkit alone, with a reader in its own
// process that keeps the list's accessible object after the list has gone.
// Prints one JSON object: what the object answers while the list lives, after
// the list is deleted, and after the window under a living list is destroyed.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ui/Toolkit.h"

namespace {

VARIANT Child(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

IAccessible* ObjectOf(const ui::Window& window) {
    HWND parent = reinterpret_cast<HWND>(window.Handle());
    HWND list = FindWindowExW(parent, nullptr, L"ListBox", nullptr);
    IAccessible* acc = nullptr;
    AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                               reinterpret_cast<void**>(&acc));
    return acc;
}

// Every call of the reader's round, as HRESULTs, and the first item's name.
std::string Round(IAccessible* acc) {
    LONG count = -1;
    BSTR name = nullptr;
    VARIANT state;
    VARIANT focus;
    VariantInit(&state);
    VariantInit(&focus);
    LONG x = 0, y = 0, w = 0, h = 0;
    const HRESULT counted = acc->get_accChildCount(&count);
    const HRESULT named = acc->get_accName(Child(1), &name);
    const HRESULT stated = acc->get_accState(Child(1), &state);
    const HRESULT located = acc->accLocation(&x, &y, &w, &h, Child(1));
    const HRESULT focused = acc->get_accFocus(&focus);
    const HRESULT done = acc->accDoDefaultAction(Child(2));
    char out[512];
    std::snprintf(out, sizeof out,
                  "{\"count\":\"%08lx\",\"name\":\"%08lx\",\"state\":\"%08lx\",\"location\":\"%08lx\","
                  "\"focus\":\"%08lx\",\"action\":\"%08lx\",\"children\":%ld",
                  static_cast<unsigned long>(counted), static_cast<unsigned long>(named),
                  static_cast<unsigned long>(stated), static_cast<unsigned long>(located),
                  static_cast<unsigned long>(focused), static_cast<unsigned long>(done), count);
    std::string text = out;
    if (name != nullptr) {
        char utf8[64] = {};
        WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
        text += std::string(",\"first\":\"") + utf8 + "\"";
    }
    SysFreeString(name);
    return text + "}";
}

}  // namespace

int main() {
    CoInitialize(nullptr);
    const ui::ListDesign design{{0, 0, 1500, 1500}, {}, 0};
    std::string out = "{";
    {
        ui::Window window({3000, 3000, u"probe"});
        auto list = std::make_unique<ui::CheckList>(window, design);
        list->AddItem(u"beta");
        list->AddItem(u"ALPHA");
        IAccessible* acc = ObjectOf(window);
        if (acc == nullptr) return 1;
        out += "\"alive\":" + Round(acc);
        list.reset();
        out += ",\"list_deleted\":" + Round(acc);
        acc->Release();
    }
    {
        ui::Window window({3000, 3000, u"probe"});
        ui::CheckList list(window, design);
        list.AddItem(u"ALPHA");
        IAccessible* acc = ObjectOf(window);
        if (acc == nullptr) return 1;
        DestroyWindow(reinterpret_cast<HWND>(window.Handle()));
        out += ",\"window_destroyed\":" + Round(acc);
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    CoUninitialize();
    return 0;
}
