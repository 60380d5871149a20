// Ticking in the computer list: where the focus goes after each kind of tick,
// and the list's menu that ticks or unticks every computer.
#include "Fixture.h"

namespace {

class ListCommandsTest : public FormTest {
protected:
    // The window started with four computers, «отправлено» shown.
    void StartWithComputers() {
        // МИР in Windows-1251.
        for (const char* name : {"\\\\ALPHA", "\\\\beta", "\\\\\xCC\xC8\xD0", "\\\\GAMMA"}) {
            doubles::Network().resources.push_back(doubles::Computer(name));
        }
        Start();
        form->Label3.Show();
        ForgetJournal();
    }

    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int i = 0; i < form->List1.Count(); ++i) ticks.push_back(form->List1.Checked(i));
        return ticks;
    }
};

struct TickCase {
    const char* name;
    void (*tick)(Form1&);
    bool focusesText;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickFocusTest : public ListCommandsTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickFocusTest, EveryTickHidesTheIndicatorAndOnlyAPressMovesTheFocus) {
    StartWithComputers();
    GetParam().tick(*form);
    EXPECT_FALSE(Label3Shown());
    EXPECT_EQ(Count("Text1.SetFocus"), GetParam().focusesText ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TickFocusTest,
    ::testing::Values(TickCase{"Mouse", [](Form1& f) { f.List1.impl().ClickItem(1); }, true},
                      TickCase{"Space", [](Form1& f) { f.List1.impl().PressSpace(1); }, false},
                      TickCase{"MenuCheckAll", [](Form1& f) { f.MnuListCheckAll.impl().Choose(); },
                               false},
                      TickCase{"MenuUncheckAll",
                               [](Form1& f) { f.MnuListUncheckAll.impl().Choose(); }, false}),
    CaseName<TickCase>);

TEST_F(ListCommandsTest, TheListsMenuHasItsCommands) {
    form = std::make_unique<Form1>();
    const auto& items = form->MnuList.impl().items;
    ASSERT_EQ(items.size(), 5u);
    const std::u16string captions[] = {u"Отметить все", u"Снять все отметки", u"-",
                                       u"Добавить компьютер…", u"Убрать из списка"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->caption, captions[i]);
        EXPECT_TRUE(items[i]->enabled);
    }
}

TEST_F(ListCommandsTest, AskingForTheListsMenuPopsItUpAndChangesNothing) {
    StartWithComputers();
    form->List1.impl().AskForMenu();
    // No computer of these was added by hand: nothing to take out of the list.
    EXPECT_EQ(doubles::Journal(), (std::vector<std::string>{"Menu.Добавить компьютер…=enabled",
                                                            "Menu.Убрать из списка=hidden",
                                                            "List1.PopupMenu=Список"}));
    EXPECT_TRUE(Label3Shown());
    EXPECT_EQ(Ticks(), std::vector<bool>(4, false));
}

TEST_F(ListCommandsTest, CheckAllTicksEveryComputerAndTheSendGoesToEach) {
    StartWithComputers();
    form->List1.impl().ClickItem(2);
    form->MnuListCheckAll.impl().Choose();
    EXPECT_EQ(Ticks(), std::vector<bool>(4, true));

    form->Text1.impl().Type(u"в 18:00 сервер перезапустится");
    form->Command1.impl().Press(CmdSend);
    std::vector<std::u16string> sent;
    for (const doubles::SendCall& call : doubles::Messenger().calls) sent.push_back(call.to);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::u16string>{u"ALPHA", u"GAMMA", u"beta", u"МИР"}));
}

TEST_F(ListCommandsTest, UncheckAllUnticksEveryComputer) {
    StartWithComputers();
    form->List1.impl().ClickItem(0);
    form->List1.impl().ClickItem(3);
    form->MnuListUncheckAll.impl().Choose();
    EXPECT_EQ(Ticks(), std::vector<bool>(4, false));
    EXPECT_EQ(doubles::JournalOf("List1.CheckAll"), std::vector<std::string>{"List1.CheckAll=false"});
}

}  // namespace
