// The toolkit's events and the work posted to the window from other threads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DiscoveryDouble.h"
#include "Doubles.h"
#include "ui/Event.h"
#include "ui/Toolkit.h"

namespace {

TEST(Event, WithoutAHandlerRaisingDoesNothing) {
    ui::Event<void(bool& cancel, int reason)> event;
    EXPECT_FALSE(event);
    bool cancel = false;
    event(cancel, 1);
    EXPECT_FALSE(cancel);
}

TEST(Event, TheHandlerGetsItsCapturesAndTheArguments) {
    struct Owner {
        ui::Event<void(bool& cancel, int reason)> QueryUnload;
        int seen = 0;
    } owner;
    const int offset = 40;
    owner.QueryUnload = [&owner, offset](bool& cancel, int reason) {
        owner.seen = offset + reason;
        cancel = true;
    };
    ASSERT_TRUE(owner.QueryUnload);
    bool cancel = false;
    owner.QueryUnload(cancel, 2);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(owner.seen, 42);

    // A new handler takes the place of the old one.
    owner.QueryUnload = [&owner](bool&, int reason) { owner.seen = -reason; };
    owner.QueryUnload(cancel, 3);
    EXPECT_EQ(owner.seen, -3);
}

// A task owning a share of life: the share goes when the task is freed.
class PostToWindowTest : public ::testing::Test {
protected:
    PostToWindowTest() { doubles::DropPosted(); }
    ~PostToWindowTest() override { doubles::DropPosted(); }

    std::shared_ptr<int> life = std::make_shared<int>(0);
    auto Task(std::u16string name) {
        return [share = life, name] { *share += static_cast<int>(name.size()); };
    }
};

TEST_F(PostToWindowTest, ATaskRunsOnceOnTheWindowsTurnAndIsFreed) {
    EXPECT_TRUE(ui::PostToWindow(0x1234, Task(u"abc")));
    EXPECT_EQ(*life, 0);
    EXPECT_EQ(life.use_count(), 2);
    EXPECT_EQ(doubles::RunPosted(), 1);
    EXPECT_EQ(*life, 3);
    EXPECT_EQ(life.use_count(), 1);
    EXPECT_EQ(doubles::RunPosted(), 0);
    EXPECT_EQ(*life, 3);
}

TEST_F(PostToWindowTest, WithoutAWindowTheTaskIsDroppedAndFreed) {
    EXPECT_FALSE(ui::PostToWindow(0, Task(u"abc")));
    EXPECT_EQ(life.use_count(), 1);
    EXPECT_EQ(doubles::PostedTasks(), 0);
    EXPECT_EQ(*life, 0);
}

TEST_F(PostToWindowTest, ATaskNeverRunIsFreedWhenDropped) {
    EXPECT_TRUE(ui::PostToWindow(0x1234, Task(u"abc")));
    EXPECT_TRUE(ui::PostToWindow(0x1234, Task(u"de")));
    EXPECT_EQ(doubles::RunPosted(1), 1);
    EXPECT_EQ(*life, 3);
    EXPECT_EQ(life.use_count(), 2);
    doubles::DropPosted();
    EXPECT_EQ(life.use_count(), 1);
    EXPECT_EQ(*life, 3);
}

}  // namespace
