// Callables handed to a function: borrowed for the length of a call, or owned
// by work that runs later or on another thread.
//
//     bool RunDiscovery(..., util::FunctionRef<bool()> stopped, ...);
//     bool PostToWindow(NativeHandle window, util::Task task);
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace util {

template <typename Signature>
class FunctionRef;

// Calls a callable it does not own, which must outlive it: a parameter made
// from a lambda at the call lives until the call returns.
template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
    FunctionRef(F&& f) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void* object, Args... args);
};

// Owns a copy of a void() callable on the heap, to run once later, perhaps on
// another thread. Moving it hands the callable on; a task destroyed unrun
// frees the callable without running it.
class Task {
public:
    Task() noexcept = default;

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Task>>>
    Task(F&& f)
        : object_(new std::decay_t<F>(std::forward<F>(f))),
          act_([](void* object, bool run) {
              auto* callable = static_cast<std::decay_t<F>*>(object);
              if (run) (*callable)();
              delete callable;
          }) {}

    Task(Task&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), act_(other.act_) {}

    Task& operator=(Task&& other) noexcept {
        Task(std::move(other)).Swap(*this);
        return *this;
    }

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    ~Task() {
        if (object_ != nullptr) act_(object_, false);
    }

    explicit operator bool() const { return object_ != nullptr; }

    // Runs the callable, then frees it; the task is empty from the start of
    // the run, and running an empty task does nothing.
    void Run() {
        void* object = std::exchange(object_, nullptr);
        if (object != nullptr) act_(object, true);
    }

private:
    void Swap(Task& other) noexcept {
        std::swap(object_, other.object_);
        std::swap(act_, other.act_);
    }

    void* object_ = nullptr;
    void (*act_)(void* object, bool run) = nullptr;
};

}  // namespace util
