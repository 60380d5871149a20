// Borrowed and owned callables: a FunctionRef calls what it refers to, a Task
// runs its callable at most once and frees it exactly once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "util/Callable.h"

namespace {

TEST(FunctionRef, CallsTheCallableItRefersToWithTheArguments) {
    int calls = 0;
    auto add = [&calls](int& total, int n) {
        ++calls;
        total += n;
        return total;
    };
    const util::FunctionRef<int(int&, int)> ref = add;
    int total = 40;
    EXPECT_EQ(ref(total, 2), 42);
    EXPECT_EQ(total, 42);   // the reference reached the callable
    EXPECT_EQ(calls, 1);

    // A const callable, and one whose state the calls change.
    const auto constant = [] { return std::string("const"); };
    EXPECT_EQ(util::FunctionRef<std::string()>(constant)(), "const");
    std::function<int()> counter = [n = 0]() mutable { return ++n; };
    const util::FunctionRef<int()> count = counter;
    count();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(counter(), 3);
}

// A copy refers to the callable itself, not to the FunctionRef it was copied
// from, so it still works once that one has gone (under ASan, a use after free
// shows otherwise).
TEST(FunctionRef, ACopyOutlivesTheRefItWasCopiedFrom) {
    const auto answer = [] { return 42; };
    auto* original = new util::FunctionRef<int()>(answer);
    const util::FunctionRef<int()> copy = *original;
    delete original;
    EXPECT_EQ(copy(), 42);
}

// Counts the freeing of the callable that holds it, whatever moved it where.
class Freed {
public:
    explicit Freed(int& count) : count_(&count) {}
    Freed(Freed&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    Freed& operator=(Freed&&) = delete;
    ~Freed() {
        if (count_ != nullptr) ++*count_;
    }

private:
    int* count_;
};

class TaskTest : public ::testing::Test {
protected:
    util::Task Counting(int& runs) {
        return [&runs, mark = Freed(freed)] { ++runs; };
    }

    int freed = 0;
};

TEST_F(TaskTest, RunsOnceAndIsFreedRightAfter) {
    int runs = 0;
    util::Task task = Counting(runs);
    EXPECT_TRUE(task);
    EXPECT_EQ(freed, 0);
    task.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(task);
    task.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, 1);
}

TEST_F(TaskTest, ATaskNeverRunIsFreedUnrun) {
    int runs = 0;
    { util::Task task = Counting(runs); }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(freed, 1);
}

TEST_F(TaskTest, MovingHandsTheCallableOnAndLeavesNothingBehind) {
    int runs = 0;
    util::Task from = Counting(runs);
    util::Task to = std::move(from);
    EXPECT_FALSE(from);
    from.Run();
    EXPECT_EQ(runs, 0);
    from = util::Task();   // nothing is freed through the moved-from task
    EXPECT_EQ(freed, 0);
    to.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, 1);
}

TEST_F(TaskTest, AssigningOverATaskFreesItsCallableUnrunOnce) {
    int firstRuns = 0, secondRuns = 0;
    util::Task task = Counting(firstRuns);
    util::Task second = Counting(secondRuns);
    task = std::move(second);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(firstRuns, 0);
    task.Run();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(freed, 2);
    EXPECT_FALSE(second);
}

// The callable may drop or replace the task that holds it while it runs, as
// work that closes its own window does: it is freed once, after it returns.
TEST_F(TaskTest, ACallableThatReplacesItsOwnTaskIsFreedOnceWhenItReturns) {
    int runs = 0;
    bool emptyWhileRunning = false;
    std::string captured(64, 'x');   // on the heap: a use after free shows under ASan
    util::Task task;
    task = [&, captured, mark = Freed(freed)] {
        emptyWhileRunning = !task;
        task = Counting(runs);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(captured.size(), 64u);
    };
    task.Run();
    EXPECT_TRUE(emptyWhileRunning);
    EXPECT_EQ(freed, 1);
    task.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(freed, 2);
}

}  // namespace
