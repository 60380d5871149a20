// stack_probe NAME...: delivers a long text to each computer named, each on a
// thread of its own that reserves as little stack as the system allows, and
// prints per name the stack the thread had committed when it started and after
// the delivery (the deepest it reached, to the page), in bytes, and whether the
// message went. Built with the program's own delivery code and options.
#include <windows.h>

#include <cstdio>
#include <string>

#include "messaging/Delivery.h"

namespace {

struct Probe {
    std::u16string to;
    std::u16string text;
    unsigned long atStart = 0;
    unsigned long deepest = 0;
    bool delivered = false;
};

unsigned long Committed() {
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    return static_cast<unsigned long>(static_cast<const char*>(tib->StackBase) -
                                      static_cast<const char*>(tib->StackLimit));
}

DWORD WINAPI Deliver(void* parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->atStart = Committed();
    probe->delivered = DeliverMessage(probe->to, u"PROBE", probe->text);
    probe->deepest = Committed();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::u16string text;
    for (int i = 0; i < 300; ++i) text += u"Сервер перезагрузится в 18:00. ";
    for (int i = 1; i < argc; ++i) {
        Probe probe{reinterpret_cast<const char16_t*>(argv[i]), text};
        HANDLE thread = CreateThread(nullptr, 64 * 1024, Deliver, &probe,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread == nullptr) return 1;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        std::printf("%ls %lu %lu %d\n", argv[i], probe.atStart, probe.deepest,
                    probe.delivered ? 1 : 0);
    }
    return 0;
}
