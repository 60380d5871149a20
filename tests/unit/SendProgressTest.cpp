// The progress of a send: its text, its pace, and counts that come after the
// send is over.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "Doubles.h"
#include "ThreadsDouble.h"
#include "messaging/SendProgress.h"

namespace {

TEST(ProgressText, SaysHowManyOfHowMany) {
    const struct {
        std::size_t done, total;
        std::u16string text;
    } cases[] = {
        {0, 1, u"Отправка: 0 из 1"},
        {150, 2000, u"Отправка: 150 из 2000"},
        {2000, 2000, u"Отправка: 2000 из 2000"},
        {1234567, 10000000, u"Отправка: 1234567 из 10000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressText(c.done, c.total), c.text) << c.done;
}

TEST(ProgressPace, NothingInTheFirstHalfSecondThenAtMostEveryTenthWhenTheCountMoves) {
    const struct {
        std::uint64_t now;
        std::size_t done;
        bool due;
        const char* why;
    } steps[] = {
        {1000, 0, false, "at the start"},
        {1499, 40, false, "just before half a second"},
        {1500, 40, true, "half a second in"},
        {1550, 90, false, "within a tenth of the last"},
        {1600, 95, true, "a tenth after the last"},
        {1750, 95, false, "the count has not moved"},
        {1760, 96, true, "it moved, long enough after"},
        {1800, 97, false, "too soon again"},
        {1870, 97, true, "what came meanwhile, once the tenth is over"},
        {5000, 97, false, "a long pause, nothing new"},
    };
    ProgressPace pace(1000);
    for (const auto& step : steps) EXPECT_EQ(pace.Due(step.now, step.done), step.due) << step.why;
}

TEST(ProgressPace, ASendThatFindsNothingDoneAfterHalfASecondShowsNoughtOfN) {
    ProgressPace pace(0);
    EXPECT_TRUE(pace.Due(ProgressDelayMs, 0));
}

// The window's queue: the pacing thread posts, the test runs what came.
class SendProgressTest : public ::testing::Test {
protected:
    SendProgressTest() { doubles::Reset(); }
    ~SendProgressTest() override { doubles::ResetThreads(); }

    PostToWindowThread Post() {
        return [this](util::Task task) {
            std::lock_guard<std::mutex> lock(guard);
            posted.push_back(std::move(task));
            return true;
        };
    }
    ShowProgress Show() {
        return [this](std::size_t done, std::size_t total) { shown.emplace_back(done, total); };
    }

    // Waits (without a time limit of its own) until the pacing thread has posted.
    void WaitForPost() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(guard);
                if (!posted.empty()) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void RunPosted() {
        std::vector<util::Task> tasks;
        {
            std::lock_guard<std::mutex> lock(guard);
            tasks.swap(posted);
        }
        for (util::Task& task : tasks) task.Run();
    }

    std::mutex guard;
    std::vector<util::Task> posted;
    std::vector<std::pair<std::size_t, std::size_t>> shown;
};

TEST_F(SendProgressTest, ALongSendShowsTheCountSoFarAndAsksForTheUsualIndicatorBack) {
    SendProgress progress(2000, Post(), Show());
    for (int i = 0; i < 3; ++i) progress.Add();
    WaitForPost();
    RunPosted();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(std::size_t{3}, std::size_t{2000}));

    for (int i = 0; i < 1997; ++i) progress.Add();
    WaitForPost();
    RunPosted();
    EXPECT_EQ(shown.back(), std::make_pair(std::size_t{2000}, std::size_t{2000}));
    EXPECT_TRUE(progress.Finish());
    EXPECT_EQ(doubles::Threads().running, 0);
}

TEST_F(SendProgressTest, ACountThatArrivesAfterTheSendIsOverIsNotShown) {
    SendProgress progress(10, Post(), Show());
    progress.Add();
    WaitForPost();
    EXPECT_FALSE(progress.Finish());   // nothing shown yet
    RunPosted();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(progress.Finish());   // a second finish changes nothing
}

TEST_F(SendProgressTest, WithoutAThreadTheSendGoesOnWithoutProgress) {
    doubles::SetStartsBeforeFailing(0);
    SendProgress progress(10, Post(), Show());
    for (int i = 0; i < 10; ++i) progress.Add();
    EXPECT_FALSE(progress.Finish());
    EXPECT_TRUE(posted.empty());
}

}  // namespace
