// Where the exe starts, in place of MinGW's start-up code, which would also
// split the command line into arguments, install signal handlers and apply
// pseudo-relocations, none of which the exe needs.

#include <windows.h>

#include <cstddef>
#include <cstdlib>

// The linker lists the constructors of objects with static storage between
// -1 and 0 at __CTOR_LIST__; they run from the last to the first.
extern "C" void (*__CTOR_LIST__[])();

namespace {

void RunStaticConstructors() {
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) ++count;
    for (; count > 0; --count) __CTOR_LIST__[count]();
}

}  // namespace

// Registers the destructor of an object with static storage as the object is
// constructed; exit() runs them, the last first.
extern "C" int atexit(void (*destructor)()) {
    return _onexit(reinterpret_cast<_onexit_t>(destructor)) != nullptr ? 0 : -1;
}

// wWinMain reads the command line itself (GetCommandLineW), so it is given none.
extern "C" [[noreturn]] void WinMainCRTStartup() {
    RunStaticConstructors();
    std::exit(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT));
}
