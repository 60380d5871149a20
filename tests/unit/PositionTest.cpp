// The per-user registry record of the window's normal geometry.
#include <cmath>
#include <cstring>
#include <map>

#include "Fixture.h"
#include "settings/PositionStore.h"

namespace {

using doubles::Registry;
using doubles::RegistryValue;

const std::string Key = "Software\\pellwyn\\Position";

RegistryValue Dword(std::int32_t value) {
    RegistryValue v{platform::RegDword, std::vector<std::uint8_t>(4)};
    std::memcpy(v.data.data(), &value, 4);
    return v;
}

std::int32_t Stored(const std::string& name) {
    const auto& data = Registry().keys.at(Key).at(name).data;
    std::int32_t value = 0;
    std::memcpy(&value, data.data(), 4);
    return value;
}

void StoreGeometry(std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top) {
    Registry().keys[Key] = {{"MeWidth", Dword(width)},
                            {"MeHeight", Dword(height)},
                            {"MeLeft", Dword(left)},
                            {"MeTop", Dword(top)}};
}

class PositionTest : public FormTest {
protected:
    void TearDown() override { EXPECT_EQ(Registry().open, 0); }   // every key closed

    void ExpectGeometry(float width, float height, float left, float top) {
        EXPECT_EQ(Window().width, width);
        EXPECT_EQ(Window().height, height);
        EXPECT_EQ(Window().left, left);
        EXPECT_EQ(Window().top, top);
    }
};

TEST_F(PositionTest, FirstStartCreatesTheKeyAndLoadsNothing) {
    Start();
    EXPECT_EQ(Registry().keys.count(Key), 1u);
    EXPECT_TRUE(doubles::JournalOf("RegQueryValueExW").empty());
    ExpectGeometry(6105, 4275, (15000 - 6105) / 2.0f, (11100 - 4275) / 2.0f);
}

TEST_F(PositionTest, LaterStartReadsTheWholeRecordThenAppliesItInOrder) {
    StoreGeometry(7000, 5000, 1000, 800);
    Start();
    EXPECT_TRUE(InOrder({"RegQueryValueExW(MeWidth,type=4,size=4)",
                         "RegQueryValueExW(MeHeight,type=4,size=4)",
                         "RegQueryValueExW(MeLeft,type=4,size=4)",
                         "RegQueryValueExW(MeTop,type=4,size=4)", "RegCloseKey", "Window.Width=7000",
                         "Window.Height=5000", "Window.Left=1000", "Window.Top=800",
                         "Window.Caption=Pellwyn"}));
    EXPECT_EQ(Count("RegCreateKeyExW(2147483649,Software\\pellwyn\\Position,class=,options=0,"
                    "access=983103,zero)"),
              2);
    ExpectGeometry(7000, 5000, 1000, 800);
}

struct DamagedCase {
    const char* name;
    std::map<std::string, RegistryValue> values;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedRecordTest : public PositionTest, public ::testing::WithParamInterface<DamagedCase> {};

std::map<std::string, RegistryValue> WholeRecordWith(const std::string& name, RegistryValue value) {
    std::map<std::string, RegistryValue> values{{"MeWidth", Dword(8000)},
                                                {"MeHeight", Dword(6000)},
                                                {"MeLeft", Dword(300)},
                                                {"MeTop", Dword(400)}};
    values[name] = std::move(value);
    return values;
}

std::map<std::string, RegistryValue> WholeRecordWithout(const std::string& name) {
    std::map<std::string, RegistryValue> values = WholeRecordWith(name, {});
    values.erase(name);
    return values;
}

// An empty or damaged record keeps the centred design geometry, and the next
// close writes a whole one.
TEST_P(DamagedRecordTest, KeepsTheCentredDesignGeometryAndTheCloseWritesAWholeRecord) {
    Registry().keys[Key] = GetParam().values;
    Start();
    EXPECT_TRUE(doubles::JournalOf("Window.Width").empty());
    const float left = (15000 - 6105) / 2.0f;
    const float top = (11100 - 4275) / 2.0f;
    ExpectGeometry(6105, 4275, left, top);
    form->window.RequestUnload();
    EXPECT_EQ(Stored("MeWidth"), 6105);
    EXPECT_EQ(Stored("MeHeight"), 4275);
    EXPECT_EQ(Stored("MeLeft"), static_cast<std::int32_t>(std::nearbyint(left)));
    EXPECT_EQ(Stored("MeTop"), static_cast<std::int32_t>(std::nearbyint(top)));
    for (const char* name : {"MeWidth", "MeHeight", "MeLeft", "MeTop"}) {
        EXPECT_EQ(Registry().keys.at(Key).at(name).type, platform::RegDword);
        EXPECT_EQ(Registry().keys.at(Key).at(name).data.size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecordTest,
    ::testing::Values(
        DamagedCase{"EmptyKey", {}},
        DamagedCase{"WidthMissing", WholeRecordWithout("MeWidth")},
        DamagedCase{"TopMissing", WholeRecordWithout("MeTop")},
        DamagedCase{"StringOfFourBytes", WholeRecordWith("MeLeft", {1, {'1', '0', '0', '0'}})},
        DamagedCase{"BinaryOfFourBytes", WholeRecordWith("MeHeight", {3, {0x10, 0x27, 0, 0}})},
        DamagedCase{"DwordTooShort", WholeRecordWith("MeWidth", {4, {0x10, 0x27}})},
        DamagedCase{"QwordTooLong", WholeRecordWith("MeTop", {11, {1, 0, 0, 0, 0, 0, 0, 0}})}),
    CaseName<DamagedCase>);

struct LoadCase {
    const char* name;
    std::int32_t width, height, left, top;
    float expectedWidth, expectedHeight, expectedLeft, expectedTop;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public PositionTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, StoredGeometryIsAppliedAndPulledOntoTheScreen) {
    const LoadCase& c = GetParam();
    StoreGeometry(c.width, c.height, c.left, c.top);
    Start();
    ExpectGeometry(c.expectedWidth, c.expectedHeight, c.expectedLeft, c.expectedTop);
}

// The screen is 15000 x 11100 twips.
INSTANTIATE_TEST_SUITE_P(
    Geometry, LoadTest,
    ::testing::Values(
        LoadCase{"Fits", 8000, 6000, 300, 400, 8000, 6000, 300, 400},
        LoadCase{"WiderThanTheScreen", 20000, 6000, 300, 400, 15000, 6000, 0, 400},
        LoadCase{"HigherThanTheScreen", 8000, 12000, 300, 400, 8000, 11100, 300, 0},
        LoadCase{"BothTooLarge", 16000, 12000, 300, 400, 15000, 11100, 0, 0},
        LoadCase{"PartlyOffTheScreenIsMovedIn", 8000, 6000, -3000, 9000, 8000, 6000, 0, 5100},
        LoadCase{"PartlyOffToTheRightIsMovedIn", 8000, 6000, 10000, 400, 8000, 6000, 7000, 400},
        // Saved on a monitor that is gone: centred instead.
        LoadCase{"WhollyOffTheScreenIsCentred", 8000, 6000, 20000, 400, 8000, 6000, 3500, 2550},
        LoadCase{"WhollyAboveIsCentred", 8000, 6000, 300, -7000, 8000, 6000, 3500, 2550}),
    CaseName<LoadCase>);

struct WorkAreaCase {
    const char* name;
    std::vector<ui::Bounds> monitors, workAreas;
    std::int32_t width, height, left, top;
    float expectedWidth, expectedHeight, expectedLeft, expectedTop;
};

void PrintTo(const WorkAreaCase& c, std::ostream* os) { *os << c.name; }

class WorkAreaTest : public PositionTest, public ::testing::WithParamInterface<WorkAreaCase> {};

// A taskbar of 600 twips at the bottom of the first monitor; a second one to its right.
TEST_P(WorkAreaTest, StoredGeometryIsFittedIntoTheWorkAreaOfItsMonitor) {
    const WorkAreaCase& c = GetParam();
    doubles::Screen().monitors = c.monitors;
    doubles::Screen().workAreas = c.workAreas;
    StoreGeometry(c.width, c.height, c.left, c.top);
    Start();
    ExpectGeometry(c.expectedWidth, c.expectedHeight, c.expectedLeft, c.expectedTop);
}

const std::vector<ui::Bounds> OneMonitor = {{0, 0, 15000, 11100}};
const std::vector<ui::Bounds> OneWorkArea = {{0, 0, 15000, 10500}};
const std::vector<ui::Bounds> TwoMonitors = {{0, 0, 15000, 11100}, {15000, 0, 15000, 11100}};
const std::vector<ui::Bounds> TwoWorkAreas = {{0, 0, 15000, 10500}, {15000, 0, 15000, 11100}};

INSTANTIATE_TEST_SUITE_P(
    Geometry, WorkAreaTest,
    ::testing::Values(
        WorkAreaCase{"InsideStays", OneMonitor, OneWorkArea, 8000, 6000, 300, 400, 8000, 6000,
                     300, 400},
        // Saved at 100 %, opened at 150 %: the bottom under the taskbar.
        WorkAreaCase{"BottomUnderTheTaskbarMovesUp", OneMonitor, OneWorkArea, 8000, 6000, 300,
                     5000, 8000, 6000, 300, 4500},
        WorkAreaCase{"TallerThanTheWorkAreaShrinks", OneMonitor, OneWorkArea, 8000, 11000, 300,
                     0, 8000, 10500, 300, 0},
        WorkAreaCase{"NeverBelowTheMinimum", OneMonitor, {{0, 0, 5000, 4000}}, 8000, 6000, 300,
                     400, 6105, 4275, 0, 0},
        WorkAreaCase{"AcrossTwoMonitorsGoesIntoTheOneItMostlyCovers", TwoMonitors, TwoWorkAreas,
                     8000, 6000, 20000, 6000, 8000, 6000, 20000, 5100},
        WorkAreaCase{"StraddlingTheEdgeIntoTheFirst", TwoMonitors, TwoWorkAreas, 8000, 6000,
                     10000, 400, 8000, 6000, 7000, 400}),
    CaseName<WorkAreaCase>);

// The fitted geometry is not written back: the record keeps what it had until
// the user moves or sizes the window.
TEST_F(PositionTest, AFittedGeometryIsWrittenOnlyOnceTheWindowMoves) {
    doubles::Screen().workAreas = {{0, 0, 15000, 10500}};
    StoreGeometry(8000, 6000, 300, 5000);
    Start();
    ExpectGeometry(8000, 6000, 300, 4500);
    form->MnuTrayExit.impl().Choose();
    EXPECT_TRUE(doubles::JournalOf("RegSetValueExW").empty());
    EXPECT_EQ(Stored("MeTop"), 5000);

    form.reset();
    ForgetJournal();
    Start();
    form->window.SetLeft(600);   // the user drags it
    form->window.Resize();
    form->MnuTrayExit.impl().Choose();
    EXPECT_EQ(Stored("MeLeft"), 600);
    EXPECT_EQ(Stored("MeTop"), 4500);
}

TEST_F(PositionTest, SecondMonitorKeepsAPositionSavedThere) {
    doubles::Screen().monitors = {{0, 0, 15000, 11100}, {15000, 0, 15000, 11100}};
    StoreGeometry(8000, 6000, 20000, 400);
    Start();
    ExpectGeometry(8000, 6000, 20000, 400);
}

struct ValueCase {
    const char* name;
    RegistryValue value;
    std::int32_t read;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueTest : public PositionTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, ValueIsReadAsFourBytes) {
    Registry().keys[Key]["MeLeft"] = GetParam().value;
    EXPECT_EQ(
        RegReadDword(platform::HkeyCurrentUser, u"Software\\pellwyn\\Position", u"MeLeft"),
        GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTest,
    ::testing::Values(ValueCase{"Dword", Dword(-1234), -1234},
                      ValueCase{"BinaryOfFourBytes", {3, {0x10, 0x27, 0, 0}}, 10000},
                      ValueCase{"ShorterFillsTheLowBytes", {3, {0x34, 0x12}}, 0x1234},
                      ValueCase{"EmptyLeavesZero", {3, {}}, 0},
                      ValueCase{"LongerGivesZero", {11, {1, 2, 3, 4, 5, 6, 7, 8}}, 0}),
    CaseName<ValueCase>);

TEST_F(PositionTest, MissingValueReadsZeroAndTheKeyIsClosed) {
    Registry().keys[Key] = {};
    EXPECT_EQ(RegReadDword(platform::HkeyCurrentUser, u"Software\\pellwyn\\Position", u"MeTop"),
              0);
    EXPECT_EQ(Count("RegCloseKey"), 1);
}

TEST_F(PositionTest, KeyThatCannotBeOpenedLoadsNothingAndWritesNothing) {
    StoreGeometry(8000, 6000, 300, 400);
    Registry().openFails = true;
    EXPECT_EQ(RegKeyDisposition(platform::HkeyCurrentUser, u"Software\\pellwyn\\Position"), 1);
    Start();
    ExpectGeometry(6105, 4275, (15000 - 6105) / 2.0f, (11100 - 4275) / 2.0f);
    form->MnuTrayExit.impl().Choose();
    EXPECT_TRUE(doubles::JournalOf("RegSetValueExA").empty());
    EXPECT_EQ(Stored("MeWidth"), 8000);
}

TEST_F(PositionTest, SaveWritesTheFourValuesInOrderEachThroughItsOwnKey) {
    Start();
    ForgetJournal();
    form->MnuTrayExit.impl().Choose();
    const std::string open =
        "RegCreateKeyExW(2147483649,Software\\pellwyn\\Position,class=,options=0,access=131078,zero)";
    EXPECT_TRUE(InOrder({open, "RegSetValueExW(MeWidth,type=4,size=4)", "RegCloseKey", open,
                         "RegSetValueExW(MeHeight,type=4,size=4)", "RegCloseKey", open,
                         "RegSetValueExW(MeLeft,type=4,size=4)", "RegCloseKey", open,
                         "RegSetValueExW(MeTop,type=4,size=4)", "RegCloseKey",
                         "Shell_NotifyIconW(2)"}));
    EXPECT_EQ(Stored("MeWidth"), 6105);
    EXPECT_EQ(Stored("MeHeight"), 4275);
    EXPECT_EQ(Stored("MeLeft"), 4448);   // 4447.5 rounds to the even neighbour
    EXPECT_EQ(Stored("MeTop"), 3412);    // 3412.5 likewise
    EXPECT_EQ(Registry().keys.at(Key).at("MeTop").type, platform::RegDword);
}

struct CloseStateCase {
    const char* name;
    void (*before)(Form1&);
};

void PrintTo(const CloseStateCase& c, std::ostream* os) { *os << c.name; }

class CloseStateTest : public PositionTest, public ::testing::WithParamInterface<CloseStateCase> {};

TEST_P(CloseStateTest, ClosingOutsideTheNormalStateWritesTheLastNormalGeometry) {
    Start();
    Window().left = 1200;
    Window().top = 900;
    Window().UserResize(7000, 5000);   // captured
    Window().left = 2000;              // moved: no Resize, not captured
    GetParam().before(*form);
    form->MnuTrayExit.impl().Choose();
    EXPECT_EQ(Stored("MeWidth"), 7000);
    EXPECT_EQ(Stored("MeHeight"), 5000);
    EXPECT_EQ(Stored("MeLeft"), 1200);
    EXPECT_EQ(Stored("MeTop"), 900);
}

INSTANTIATE_TEST_SUITE_P(
    States, CloseStateTest,
    ::testing::Values(
        CloseStateCase{"Hidden", [](Form1& f) { f.Command1.impl().Press(CmdMinimise); }},
        CloseStateCase{"Maximised",
                       [](Form1& f) {
                           f.window.impl().width = 15000;
                           f.window.impl().UserSetState(ui::WindowState::Maximised);
                       }},
        CloseStateCase{"MinimisedWithoutTrayIcon",
                       [](Form1& f) {
                           f.tray.IconShown = false;
                           f.window.impl().UserSetState(ui::WindowState::Minimised);
                       }}),
    CaseName<CloseStateCase>);

TEST_F(PositionTest, MovedAndClosedWhileShownWritesTheNewPosition) {
    Start();
    Window().left = 2500;
    Window().top = 1700;
    form->window.impl().BeginUnload(ui::CloseReason::CloseBox);
    EXPECT_EQ(Stored("MeLeft"), 2500);
    EXPECT_EQ(Stored("MeTop"), 1700);
    EXPECT_EQ(Stored("MeWidth"), 6105);
}

TEST_F(PositionTest, AnotherExeNameHasARecordOfItsOwn) {
    doubles::Screen().exeBaseName = u"копия";
    StoreGeometry(8000, 6000, 300, 400);
    Start();
    EXPECT_EQ(form->state.PositionKey, u"Software\\копия\\Position");
    EXPECT_EQ(Window().width, 6105);
    EXPECT_EQ(Registry().keys.count("Software\\копия\\Position"), 1u);
}

struct ExeNameCase {
    const char* name;
    std::u16string exe;
    std::string key;   // the record's key, in UTF-8
};

void PrintTo(const ExeNameCase& c, std::ostream* os) { *os << c.name; }

class ExeNameTest : public PositionTest, public ::testing::WithParamInterface<ExeNameCase> {};

// Whether or not the 8-bit code page can spell the exe's name, the record is
// kept under that name, where its other settings are, and read back from there.
TEST_P(ExeNameTest, TheRecordIsKeptUnderTheExesOwnNameAndReadBackAtTheNextStart) {
    doubles::Screen().exeBaseName = GetParam().exe;
    Start();
    Window().left = 2500;
    Window().top = 1700;
    form->MnuTrayExit.impl().Choose();
    std::vector<std::string> keys;
    for (const auto& key : Registry().keys) keys.push_back(key.first);
    EXPECT_EQ(keys, std::vector<std::string>{GetParam().key});
    EXPECT_EQ(Registry().keys[GetParam().key].size(), 4u);

    Start();
    ExpectGeometry(6105, 4275, 2500, 1700);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExeNameTest,
    ::testing::Values(
        ExeNameCase{"Latin", u"pellwyn", "Software\\pellwyn\\Position"},
        ExeNameCase{"InTheCodePage", u"Касса", "Software\\Касса\\Position"},
        ExeNameCase{"OutsideTheCodePage", u"pellwyn-日本", "Software\\pellwyn-日本\\Position"},
        ExeNameCase{"BeyondTheBasicPlane", u"pellwyn-\U0001F4E8",
                    "Software\\pellwyn-\U0001F4E8\\Position"}),
    CaseName<ExeNameCase>);

}  // namespace
