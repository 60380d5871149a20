// Work handed to windows from other threads, waiting for each window's thread.
//
// Every window that takes work has its own queue, and one lock guards them
// all, so a worker never reaches the queue of a window that has gone. What a
// window is sent carries no code: the message only wakes the window's thread,
// which runs what its own queue holds. Lock is any type with lock() and unlock().
#pragma once

#include "ui/Toolkit.h"

namespace ui {

template <class Lock>
class PostedTasks {
public:
    // wake(window) tells the window's thread that its queue has work; false
    // when it cannot.
    using Wake = bool (*)(NativeHandle window);
    explicit constexpr PostedTasks(Wake wake) : wake_(wake) {}
    ~PostedTasks() {
        while (queues_ != nullptr) Close(queues_->window);
    }
    PostedTasks(const PostedTasks&) = delete;
    PostedTasks& operator=(const PostedTasks&) = delete;

    // From now on window takes work.
    void Open(NativeHandle window) {
        Queue* queue = new Queue;
        queue->window = window;
        lock_.lock();
        queue->next = queues_;
        queues_ = queue;
        lock_.unlock();
    }

    // The window is going: its queued tasks are freed unrun, and what comes
    // for it later is refused.
    void Close(NativeHandle window) {
        lock_.lock();
        Queue* queue = Unlink(window);
        lock_.unlock();
        if (queue == nullptr) return;
        while (Task* task = queue->first) {
            queue->first = task->next;
            Free(task);
        }
        delete queue;
    }

    // From any thread. False, and the task freed, when window takes no work
    // (it never did or has gone) or cannot be woken.
    bool Post(NativeHandle window, PostedRun run, void* task) {
        Task* posted = new Task{run, task, nullptr};
        lock_.lock();
        Queue* queue = Find(window);
        // A queue with work in it has a wake-up on the way already.
        const bool queued = queue != nullptr && (queue->first != nullptr || wake_(window));
        if (queued) {
            (queue->first == nullptr ? queue->first : queue->last->next) = posted;
            queue->last = posted;
        }
        lock_.unlock();
        if (!queued) Free(posted);
        return queued;
    }

    // On the window's thread: runs its tasks one at a time in the order they
    // came, each once, also those posted meanwhile, until none is left or the
    // window has gone. The lock is not held while a task runs.
    void RunQueued(NativeHandle window) {
        for (;;) {
            lock_.lock();
            Queue* queue = Find(window);
            Task* task = queue != nullptr ? queue->first : nullptr;
            if (task != nullptr) queue->first = task->next;
            lock_.unlock();
            if (task == nullptr) return;
            task->run(task->task, true);
            delete task;
        }
    }

private:
    struct Task {
        PostedRun run;
        void* task;
        Task* next;
    };
    struct Queue {
        NativeHandle window = 0;
        Task* first = nullptr;
        Task* last = nullptr;   // meaningful while first is not null
        Queue* next = nullptr;
    };

    static void Free(Task* task) {
        task->run(task->task, false);
        delete task;
    }

    Queue* Find(NativeHandle window) const {
        Queue* queue = queues_;
        while (queue != nullptr && queue->window != window) queue = queue->next;
        return queue;
    }

    Queue* Unlink(NativeHandle window) {
        for (Queue** at = &queues_; *at != nullptr; at = &(*at)->next) {
            if ((*at)->window == window) {
                Queue* queue = *at;
                *at = queue->next;
                return queue;
            }
        }
        return nullptr;
    }

    Wake wake_;
    Lock lock_{};
    Queue* queues_ = nullptr;
};

}  // namespace ui
