// Work handed to windows from other threads, waiting for each window's thread.
//
// Every window that takes work has its own queue, and one lock guards them
// all, so a worker never reaches the queue of a window that has gone. What a
// window is sent carries no code: the message only wakes the window's thread,
// which runs what its own queue holds. Lock is any type with lock() and unlock().
#pragma once

#include <list>
#include <mutex>
#include <utility>

#include "ui/Toolkit.h"
#include "util/Callable.h"

namespace ui {

template <class Lock>
class PostedTasks {
public:
    // wake(window) tells the window's thread that its queue has work; false
    // when it cannot.
    using Wake = bool (*)(NativeHandle window);
    explicit PostedTasks(Wake wake) : wake_(wake) {}
    PostedTasks(const PostedTasks&) = delete;
    PostedTasks& operator=(const PostedTasks&) = delete;

    // From now on window takes work.
    void Open(NativeHandle window) {
        std::lock_guard<Lock> hold(lock_);
        queues_.push_back(Queue{window, {}});
    }

    // The window is going: its queued tasks are freed unrun, and what comes
    // for it later is refused.
    void Close(NativeHandle window) {
        std::list<util::Task> unrun;   // freed once the lock is let go: posts need not wait for it
        {
            std::lock_guard<Lock> hold(lock_);
            const auto queue = Find(window);
            if (queue == queues_.end()) return;
            unrun = std::move(queue->tasks);
            queues_.erase(queue);
        }
    }

    // From any thread. False, and the task freed, when window takes no work
    // (it never did or has gone) or cannot be woken.
    bool Post(NativeHandle window, util::Task task) {
        {
            std::lock_guard<Lock> hold(lock_);
            const auto queue = Find(window);
            // A queue with work in it has a wake-up on the way already.
            if (queue != queues_.end() && (!queue->tasks.empty() || wake_(window))) {
                queue->tasks.push_back(std::move(task));
                return true;
            }
        }
        return false;
    }

    // On the window's thread: runs its tasks one at a time in the order they
    // came, each once, also those posted meanwhile, until none is left or the
    // window has gone. The lock is not held while a task runs.
    void RunQueued(NativeHandle window) {
        for (;;) {
            util::Task task;
            {
                std::lock_guard<Lock> hold(lock_);
                const auto queue = Find(window);
                if (queue == queues_.end() || queue->tasks.empty()) return;
                task = std::move(queue->tasks.front());
                queue->tasks.pop_front();
            }
            task.Run();
        }
    }

private:
    struct Queue {
        NativeHandle window;
        std::list<util::Task> tasks;   // in the order they came
    };

    typename std::list<Queue>::iterator Find(NativeHandle window) {
        auto queue = queues_.begin();
        while (queue != queues_.end() && queue->window != window) ++queue;
        return queue;
    }

    Wake wake_;
    Lock lock_{};
    std::list<Queue> queues_;
};

}  // namespace ui
