// The progress of a send: its text, its pace, and counts that come after the
// send is over.
#include <gtest/gtest.h>

#include <functional>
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

// What the pacing thread tells, as the window would take it.
class SendProgressTest : public ::testing::Test {
protected:
    SendProgressTest() { doubles::Reset(); }
    ~SendProgressTest() override { doubles::ResetThreads(); }

    std::vector<std::pair<std::size_t, std::size_t>> Told() {
        std::lock_guard<std::mutex> lock(guard);
        return told;
    }

    // Waits (without a time limit of its own) until the pacing thread has told done.
    void WaitForCount(std::size_t done) {
        while (Told().empty() || Told().back().first != done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::mutex guard;
    std::vector<std::pair<std::size_t, std::size_t>> told;
    std::function<void(std::size_t, std::size_t)> tell = [this](std::size_t done,
                                                                 std::size_t total) {
        std::lock_guard<std::mutex> lock(guard);
        told.emplace_back(done, total);
    };
};

TEST_F(SendProgressTest, ALongSendTellsTheCountSoFarPacedUntilItStops) {
    SendProgress progress(2000, tell);
    for (int i = 0; i < 3; ++i) progress.Add();
    WaitForCount(3);
    EXPECT_EQ(Told().front(), std::make_pair(std::size_t{3}, std::size_t{2000}));

    for (int i = 0; i < 1997; ++i) progress.Add();
    WaitForCount(2000);
    progress.Stop();
    EXPECT_EQ(doubles::Threads().running, 0);
    const auto all = Told();
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].first, all[i].first) << i;

    progress.Add();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * ProgressIntervalMs));
    EXPECT_EQ(Told().size(), all.size());   // nothing after Stop
    progress.Stop();                        // a second stop changes nothing
}

TEST_F(SendProgressTest, ASendOverWithinHalfASecondTellsNothing) {
    SendProgress progress(10, tell);
    for (int i = 0; i < 10; ++i) progress.Add();
    progress.Stop();
    EXPECT_TRUE(Told().empty());
}

TEST_F(SendProgressTest, WithoutAThreadTheSendGoesOnWithoutProgress) {
    doubles::SetStartsBeforeFailing(0);
    SendProgress progress(10, tell);
    for (int i = 0; i < 10; ++i) progress.Add();
    progress.Stop();
    EXPECT_TRUE(Told().empty());
}

}  // namespace
