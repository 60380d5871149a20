// The toolkit's events: a handler is set by assignment and raised by a call,
//     window.Load = [this] { FormLoad(*this); };
// A handler is a small closure, such as [this] or [this, index], kept in
// place: setting one copies a few bytes and raising one is an indirect call.
#pragma once

#include <new>
#include <type_traits>

namespace ui {

template <typename Signature>
class Event;

template <typename... Args>
class Event<void(Args...)> {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <typename Handler>
    Event& operator=(Handler handler) {
        static_assert(sizeof(Handler) <= sizeof(closure_) &&
                          alignof(Handler) <= alignof(void*),
                      "an event's handler captures at most two pointers");
        static_assert(std::is_trivially_copyable_v<Handler> &&
                          std::is_trivially_destructible_v<Handler>,
                      "an event's handler captures pointers and numbers only");
        ::new (static_cast<void*>(closure_)) Handler(handler);
        invoke_ = [](const void* closure, Args... args) {
            (*static_cast<const Handler*>(closure))(args...);
        };
        return *this;
    }

    explicit operator bool() const { return invoke_ != nullptr; }

    // Raising an event that has no handler does nothing.
    void operator()(Args... args) const {
        if (invoke_ != nullptr) invoke_(closure_, args...);
    }

private:
    void (*invoke_)(const void* closure, Args... args) = nullptr;
    alignas(void*) unsigned char closure_[2 * sizeof(void*)];
};

}  // namespace ui
