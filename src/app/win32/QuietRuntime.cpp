// The parts of the C++ runtime that the exe links statically, without the
// exception machinery.
//
// The exe is built without exceptions, so a failure that the library would
// throw ends the program as an uncaught exception would, only without the
// terminate handler's message and the demangler that writes it. Defining these
// here keeps libstdc++'s own versions, and all they pull in, out of the exe.

#include <windows.h>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <string>

namespace {

// Ends the process at once with exit code 3, without msvcrt's abort box,
// which would hold a start from a scheduled task until someone closes it.
[[noreturn]] void Fail() {
    TerminateProcess(GetCurrentProcess(), 3);
    ExitProcess(3);
}

}  // namespace

namespace std {

void __throw_bad_alloc() { Fail(); }
void __throw_bad_array_new_length() { Fail(); }
void __throw_bad_cast() { Fail(); }
void __throw_bad_typeid() { Fail(); }
void __throw_bad_exception() { Fail(); }
void __throw_bad_function_call() { Fail(); }
void __throw_logic_error(const char*) { Fail(); }
void __throw_domain_error(const char*) { Fail(); }
void __throw_invalid_argument(const char*) { Fail(); }
void __throw_length_error(const char*) { Fail(); }
void __throw_out_of_range(const char*) { Fail(); }
void __throw_out_of_range_fmt(const char*, ...) { Fail(); }
void __throw_runtime_error(const char*) { Fail(); }
void __throw_range_error(const char*) { Fail(); }
void __throw_overflow_error(const char*) { Fail(); }
void __throw_underflow_error(const char*) { Fail(); }

}  // namespace std

// A call of a pure virtual function or a deleted one, which the compiler
// routes here; the library's versions go through std::terminate.
extern "C" void __cxa_pure_virtual() { Fail(); }
extern "C" void __cxa_deleted_virtual() { Fail(); }

// Should anything bring the exception runtime back, its terminate handler is
// this quiet one rather than the verbose one with the demangler.
namespace __cxxabiv1 {
[[gnu::used]] std::terminate_handler __terminate_handler = Fail;
}

// Allocation that fails ends the program instead of throwing std::bad_alloc.
void* operator new(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) Fail();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// Thread-safe initialisation of function-local statics. The library's version
// throws on recursive initialisation; here each guard holds a one-time
// initialisation record behind the byte the compiler tests.
namespace {

struct Guard {
    char done;
    INIT_ONCE once;
};
static_assert(sizeof(Guard) <= sizeof(__cxxabiv1::__guard));

Guard& GuardOf(__cxxabiv1::__guard* guard) { return *reinterpret_cast<Guard*>(guard); }

}  // namespace

extern "C" int __cxxabiv1::__cxa_guard_acquire(__guard* guard) {
    Guard& g = GuardOf(guard);
    if (__atomic_load_n(&g.done, __ATOMIC_ACQUIRE) != 0) return 0;
    BOOL pending = FALSE;
    InitOnceBeginInitialize(&g.once, 0, &pending, nullptr);
    return pending ? 1 : 0;
}

extern "C" void __cxxabiv1::__cxa_guard_release(__guard* guard) noexcept {
    Guard& g = GuardOf(guard);
    __atomic_store_n(&g.done, 1, __ATOMIC_RELEASE);
    InitOnceComplete(&g.once, 0, nullptr);
}

extern "C" void __cxxabiv1::__cxa_guard_abort(__guard* guard) noexcept {
    InitOnceComplete(&GuardOf(guard).once, INIT_ONCE_INIT_FAILED, nullptr);
}

// The string classes the code uses, built here with the exe's own options
// instead of the library's copies, which carry the exception machinery.
template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
