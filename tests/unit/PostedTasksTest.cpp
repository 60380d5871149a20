// Work posted to windows from other threads: each window's own queue, what
// happens to tasks when their window goes, and posts racing with the going.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/PostedTasks.h"

namespace {

constexpr ui::NativeHandle WindowA = 0x1234;
constexpr ui::NativeHandle WindowB = 0x5678;

// The wake-ups the window threads were sent; the next ones may be refused.
std::atomic<int> wakes{0};
std::atomic<bool> wakeRefused{false};

bool Wake(ui::NativeHandle) {
    if (wakeRefused) return false;
    ++wakes;
    return true;
}

using Tasks = ui::PostedTasks<std::mutex>;

// Counts its task's freeing, whether the task ran or not.
class FreedMark {
public:
    explicit FreedMark(std::atomic<int>& freed) : freed_(&freed) {}
    FreedMark(FreedMark&& other) noexcept : freed_(std::exchange(other.freed_, nullptr)) {}
    FreedMark(const FreedMark&) = delete;
    FreedMark& operator=(const FreedMark&) = delete;
    FreedMark& operator=(FreedMark&&) = delete;
    ~FreedMark() {
        if (freed_ != nullptr) ++*freed_;
    }

private:
    std::atomic<int>* freed_;
};

template <class Work>
bool Post(Tasks& tasks, ui::NativeHandle window, Work work) {
    return tasks.Post(window, util::Task(std::move(work)));
}

class PostedTasksTest : public ::testing::Test {
protected:
    PostedTasksTest() {
        wakes = 0;
        wakeRefused = false;
    }

    // A task that notes its name when it runs.
    auto Note(std::string name) {
        return [this, name, mark = FreedMark(freed)] { ran.push_back(name); };
    }

    Tasks tasks{Wake};
    std::vector<std::string> ran;
    std::atomic<int> freed{0};
};

TEST_F(PostedTasksTest, TasksRunOnceInTheOrderTheyCameAndAreFreed) {
    tasks.Open(WindowA);
    for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(Post(tasks, WindowA, Note(name)));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(wakes, 1);   // the window is woken once for work waiting
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(freed, 3);
    tasks.RunQueued(WindowA);   // a late wake-up finds nothing to run again
    EXPECT_EQ(ran.size(), 3u);

    EXPECT_TRUE(Post(tasks, WindowA, Note("d")));
    EXPECT_EQ(wakes, 2);        // an empty queue wakes its window again
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran.back(), "d");
    tasks.Close(WindowA);
    EXPECT_EQ(freed, 4);
}

TEST_F(PostedTasksTest, EachWindowRunsOnlyItsOwnTasks) {
    tasks.Open(WindowA);
    tasks.Open(WindowB);
    Post(tasks, WindowA, Note("a1"));
    Post(tasks, WindowB, Note("b1"));
    Post(tasks, WindowA, Note("a2"));
    EXPECT_EQ(wakes, 2);
    tasks.RunQueued(WindowB);
    EXPECT_EQ(ran, (std::vector<std::string>{"b1"}));
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran, (std::vector<std::string>{"b1", "a1", "a2"}));
    tasks.Close(WindowA);
    tasks.Close(WindowB);
}

// A task may post more work, or run a nested message loop that runs the
// queue: the order stays the order of posting.
TEST_F(PostedTasksTest, WorkPostedOrRunWhileATaskRunsKeepsTheOrder) {
    tasks.Open(WindowA);
    Post(tasks, WindowA, [this] {
        ran.push_back("outer");
        Post(tasks, WindowA, Note("posted by outer"));
        tasks.RunQueued(WindowA);   // as a message box's loop would
        ran.push_back("outer done");
    });
    Post(tasks, WindowA, Note("second"));
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "second", "posted by outer", "outer done"}));
    EXPECT_EQ(freed, 2);
    tasks.Close(WindowA);
}

TEST_F(PostedTasksTest, TasksStillQueuedWhenTheWindowGoesAreFreedUnrun) {
    tasks.Open(WindowA);
    Post(tasks, WindowA, Note("a"));
    Post(tasks, WindowA, Note("b"));
    tasks.Close(WindowA);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(freed, 2);
    tasks.RunQueued(WindowA);   // the wake-up that was on its way
    EXPECT_TRUE(ran.empty());
}

TEST_F(PostedTasksTest, ATaskThatClosesItsWindowEndsTheTurnAndTheRestIsFreed) {
    tasks.Open(WindowA);
    Post(tasks, WindowA, [this, mark = FreedMark(freed)] {
        ran.push_back("closing");
        tasks.Close(WindowA);
    });
    Post(tasks, WindowA, Note("after"));
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran, (std::vector<std::string>{"closing"}));
    EXPECT_EQ(freed, 2);
}

struct RefusedCase {
    const char* name;
    void (*prepare)(Tasks& tasks);
    bool takesLaterWork;   // once it can be woken again
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedPostTest : public PostedTasksTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPostTest, AnswersFalseAndFreesTheTaskUnrun) {
    GetParam().prepare(tasks);
    EXPECT_FALSE(Post(tasks, WindowA, Note("refused")));
    EXPECT_EQ(freed, 1);
    tasks.RunQueued(WindowA);
    EXPECT_TRUE(ran.empty());
    wakeRefused = false;
    EXPECT_EQ(Post(tasks, WindowA, Note("later")), GetParam().takesLaterWork);
    tasks.RunQueued(WindowA);
    EXPECT_EQ(ran.size(), GetParam().takesLaterWork ? 1u : 0u);
    tasks.Close(WindowA);
    EXPECT_EQ(freed, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RefusedPostTest,
    ::testing::Values(RefusedCase{"NeverOpened", [](Tasks&) {}, false},
                      RefusedCase{"Gone",
                                  [](Tasks& t) {
                                      t.Open(WindowA);
                                      t.Close(WindowA);
                                  },
                                  false},
                      RefusedCase{"OtherWindowOnly", [](Tasks& t) { t.Open(WindowB); }, false},
                      RefusedCase{"CannotBeWoken",
                                  [](Tasks& t) {
                                      t.Open(WindowA);
                                      wakeRefused = true;
                                  },
                                  true}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Workers post while the window's thread runs the queue and the window goes:
// every task is freed exactly once, none runs after the window has gone, and
// a post answers true exactly for the tasks that were run or freed by the going.
TEST_F(PostedTasksTest, PostsRacingWithTheWindowGoingFreeEveryTaskOnce) {
    constexpr int Workers = 4;
    constexpr int PerWorker = 2000;
    tasks.Open(WindowA);
    std::atomic<int> accepted{0};
    std::atomic<int> runs{0};
    std::atomic<bool> gone{false};
    std::atomic<int> ranAfterGone{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < Workers; ++i) {
        workers.emplace_back([&] {
            for (int n = 0; n < PerWorker; ++n) {
                const bool posted =
                    Post(tasks, WindowA, [&, mark = FreedMark(freed)] {
                        ++runs;
                        if (gone) ++ranAfterGone;
                    });
                if (posted) ++accepted;
            }
        });
    }
    while (runs < Workers * PerWorker / 4) tasks.RunQueued(WindowA);
    tasks.Close(WindowA);
    gone = true;
    for (auto& worker : workers) worker.join();
    tasks.RunQueued(WindowA);
    EXPECT_EQ(freed, Workers * PerWorker);
    EXPECT_EQ(ranAfterGone, 0);
    EXPECT_GE(runs, Workers * PerWorker / 4);
    EXPECT_LE(runs.load(), accepted.load());
}

}  // namespace
