/*
 * Checks the window layouts. LoadLayouts copies the [Fensterpositionen] and [GridLayouts] sections
 * of the local Setting.Ini into lists in Settings(). GetWindowPosition places or sizes a
 * FakeWindow on a FakeScreen from a "left,top[,width,height][,M]" entry, and StoreWindowPlacement
 * and StoreWindowOrigin change the entry under the window's name. SaveLayouts writes the lists and
 * then drops them. The calls run in the order InitializeSettingsModule, OpenSettings, LoadLayouts,
 * CloseSettings, then the window calls; before a load the window calls do nothing, and
 * FinalizeSettingsModule drops the lists without writing them.
 */
#include "platform/DiagnosticLog.h"
#include "platform/FileHelpers.h"
#include "platform/NameValueList.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsState.h"
#include "settings/WindowLayouts.h"
#include "support/FakeScreen.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

using test::FakeScreen;
using test::FakeWindow;
using test::ReadBytes;
using test::WriteBytes;

// Setting.Ini and Barvik.ini in the program directory, which is also the start directory.
class WindowLayoutsTest : public ::testing::Test {
protected:
    // Set before SetUp runs InitializeSettingsModule, so the module finds Setting.Ini and
    // Barvik.ini in the temporary directory.
    WindowLayoutsTest() { SetProgramFile(dir_ / "Barvik"); }
    // Resets the diagnostic log as well, since some tests point its log file into the temporary
    // directory.
    ~WindowLayoutsTest() override
    {
        FinalizeSettingsModule();
        SetProgramFile("");
        CodeSite() = DiagnosticLog{};
    }
    void SetUp() override { InitializeSettingsModule(); }

    // Loads the layouts from a local file with the given text, as the main window does.
    void Load(const std::string& local)
    {
        // Barvik.ini is written empty so that OpenSettings finds a global file beside the local
        // one.
        WriteBytes(dir_ / "Setting.Ini", local);
        WriteBytes(dir_ / "Barvik.ini", "");
        ASSERT_TRUE(OpenSettings());
        LoadLayouts();
        CloseSettings();
    }
    void Save()
    {
        ASSERT_TRUE(OpenSettings());
        SaveLayouts();
        CloseSettings();
    }
    // "absent" stands for a list that does not exist, so tests can tell it apart from an empty
    // list.
    StringList Positions() const { return Settings().WindowPositions.value_or(StringList{"absent"}); }

    test::TempDir dir_;
    test::CurrentDirectoryScope cwd_{dir_.Path()};
    test::RecordingUserInterface ui_;
    FakeScreen screen_;
};

struct PositionCase {
    const char* name;
    const char* stored;
    // A value pulled back onto the desktop is centred with this size: top 1081 lies below 1080 and
    // gives (1080 - 300) / 2 = 390.
    int width; // of the window before placing; it stands at 7,9
    int height;
    // Only sizeable styles take a stored size: SizeToolWin takes 640 x 480, while Fixed keeps 400
    // x 300.
    TBorderStyle style;
    // The M mark maximizes only when the window has a maximize box and is showing.
    bool maximizeBox;
    bool showing;
    // A stored size that reaches or passes the desktop's right edge is dropped, as 0 + 1920 shows,
    // while a position on the edge (1920,1080) counts as inside.
    TScreenRect expected;
    bool maximized;
};

// The desktop is one monitor of 1920 x 1080. A position pulled back in is centred with the
// window's size before placing.
const PositionCase kPositionCases[] = {
    {"origin only", "100,50", 400, 300, TBorderStyle::Sizeable, true, true, {100, 50, 400, 300}, false},
    {"left outside, pulled in on that axis only", "-1800,100,800,600", 800, 500, TBorderStyle::Sizeable, true, true,
     {560, 100, 800, 600}, false},
    {"top below the desktop", "10,1081", 400, 300, TBorderStyle::Sizeable, true, true, {10, 390, 400, 300}, false},
    {"edges count as inside", "1920,1080", 400, 300, TBorderStyle::Sizeable, true, true, {1920, 1080, 400, 300}, false},
    {"size wider than the desktop", "0,0,2500,600", 400, 300, TBorderStyle::Sizeable, true, true, {0, 0, 400, 300}, false},
    {"size reaching the right edge exactly", "0,0,1920,600", 400, 300, TBorderStyle::Sizeable, true, true, {0, 0, 400, 300}, false},
    {"size of a sizeable tool window", "5,6,640,480", 400, 300, TBorderStyle::SizeToolWin, true, true, {5, 6, 640, 480}, false},
    {"size of a fixed window", "5,6,640,480", 400, 300, TBorderStyle::Fixed, true, true, {5, 6, 400, 300}, false},
    {"left that does not convert", "abc,100", 400, 300, TBorderStyle::Sizeable, true, true, {7, 9, 400, 300}, false},
    {"width that does not convert", "20,30,x,480", 400, 300, TBorderStyle::Sizeable, true, true, {20, 30, 400, 300}, false},
    {"further numbers ignored", "20,30,640,480,99", 400, 300, TBorderStyle::Sizeable, true, true, {20, 30, 640, 480}, false},
    {"maximized mark, showing", "0,0,M", 400, 300, TBorderStyle::Sizeable, true, true, {0, 0, 400, 300}, true},
    {"maximized mark, not showing", "0,0,M", 400, 300, TBorderStyle::Sizeable, true, false, {0, 0, 400, 300}, false},
    {"maximized mark, no maximize box", "0,0,M", 400, 300, TBorderStyle::Sizeable, false, true, {0, 0, 400, 300}, false},
    {"maximized mark after a size", "30,40,640,480,M", 400, 300, TBorderStyle::Sizeable, true, true, {30, 40, 400, 300}, true},
    {"lower-case mark is no mark", "30,40,m,480", 400, 300, TBorderStyle::Sizeable, true, true, {30, 40, 400, 300}, false},
};

TEST_F(WindowLayoutsTest, StoredPositionsArePlacedWithinTheDesktop)
{
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.name);
        // The entry is stored under fmMain, the name a FakeWindow has unless a test sets one.
        Load(std::string("[Fensterpositionen]\r\nfmMain=") + c.stored + "\r\n");
        FakeWindow window;
        // Starting at 7,9 shows where a stored value is not used: "abc,100" leaves the window
        // where it was.
        window.bounds = {7, 9, c.width, c.height};
        window.style = c.style;
        window.maximizeBox = c.maximizeBox;
        window.showing = c.showing;
        GetWindowPosition(window, screen_);
        EXPECT_EQ(window.bounds.Left, c.expected.Left);
        EXPECT_EQ(window.bounds.Top, c.expected.Top);
        EXPECT_EQ(window.bounds.Width, c.expected.Width);
        EXPECT_EQ(window.bounds.Height, c.expected.Height);
        EXPECT_EQ(window.state == TWindowState::Maximized, c.maximized);
        // Without the per-window taskbar setting, no window gets its own taskbar button.
        EXPECT_FALSE(window.ownTaskbarButton);
    }
}

TEST_F(WindowLayoutsTest, MaximizedMarkBeforeShowingIsReportedInTheDiagnosticLog)
{
    // Points the diagnostic log file into the temporary directory so the warning can be read back.
    CodeSite().LogFileActive = true;
    CodeSite().LogFilePath = dir_.Path();
    CodeSite().LogFileName = "Barvik.csl";
    Load("[Fensterpositionen]\r\nfmMain=1280,0,M\r\n");
    FakeWindow window;
    window.showing = false;
    // An M mark met while the window is not yet showing is logged as a call made outside FormShow,
    // and the window stays Normal.
    GetWindowPosition(window, screen_);
    EXPECT_TRUE(ReadBytes(dir_ / "Barvik.csl").ends_with(" GetWindowPosition muss im FormShow aufgerufen werden\r\n"));
    EXPECT_EQ(window.state, TWindowState::Normal);
}

TEST_F(WindowLayoutsTest, WindowWithoutEntryIsCentredOnTheMainWindowsMonitor)
{
    screen_.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 1280, 1024}, false}};
    Load("[Fensterpositionen]\r\nfmMain=10,10,820,615\r\n");
    FakeWindow dialog;
    dialog.name = "fmInidaten";
    dialog.bounds = {0, 0, 583, 414};

    // fmInidaten has no entry, so it is centred; fmMain has one, found as "FMMAIN" because names
    // match without case.
    EXPECT_TRUE(CentresWindow("fmInidaten"));
    EXPECT_FALSE(CentresWindow("FMMAIN"));
    screen_.mainMonitor = 1;
    // Centring uses the main window's monitor, index 1: left 1920 + (1280 - 583) / 2 = 2268, top
    // (1024 - 414) / 2 = 305.
    GetWindowPosition(dialog, screen_);
    EXPECT_EQ(dialog.bounds.Left, 1920 + (1280 - 583) / 2);
    EXPECT_EQ(dialog.bounds.Top, (1024 - 414) / 2);

    screen_.mainMonitor = -1; // no main window yet: the primary monitor, the last one marked wins
    screen_.monitors = {{{0, 0, 1920, 1080}, true}, {{-1024, 0, 1024, 768}, true}};
    // Both monitors are marked primary and the second is used: left -1024 + (1024 - 583) / 2 =
    // -804, top (768 - 414) / 2 = 177.
    GetWindowPosition(dialog, screen_);
    EXPECT_EQ(dialog.bounds.Left, -1024 + (1024 - 583) / 2);
    EXPECT_EQ(dialog.bounds.Top, (768 - 414) / 2);
}

TEST_F(WindowLayoutsTest, NothingHappensBeforeTheLayoutsAreLoaded)
{
    FakeWindow window;
    // With no layouts loaded, none of these calls moves the window, centres it or creates the
    // list.
    GetWindowPosition(window, screen_);
    StoreWindowPlacement(window, screen_);
    StoreWindowOrigin(window);
    EXPECT_EQ(window.moves, 0);
    EXPECT_FALSE(CentresWindow(window.name));
    EXPECT_EQ(Positions(), StringList{"absent"});
}

TEST_F(WindowLayoutsTest, TaskbarButtonPerWindowFollowsTheSettings)
{
    // TRUE in the local [System] section gives every window its own taskbar button, whether it is
    // placed from an entry or centred.
    WriteBytes(dir_ / "Setting.Ini", "[System]\r\nProFensterEinTaskiconLokal=TRUE\r\n");
    WriteBytes(dir_ / "Barvik.ini", "");
    ASSERT_TRUE(OpenSettings());
    LoadLayouts();
    CloseSettings();
    FakeWindow placed;
    FakeWindow centred;
    centred.name = "fmInidaten";
    // The list exists after a load even when the file has no positions section; adding fmMain
    // makes the default window take the stored-position path.
    SetNameValue(*Settings().WindowPositions, "fmMain", "1,2");
    GetWindowPosition(placed, screen_);
    GetWindowPosition(centred, screen_);
    EXPECT_TRUE(placed.ownTaskbarButton);
    EXPECT_TRUE(centred.ownTaskbarButton);
}

TEST_F(WindowLayoutsTest, PlacementsAreStoredUnderTheWindowsName)
{
    screen_.monitors = {{{0, 0, 1280, 1024}, true}, {{1280, 0, 1920, 1080}, false}};
    screen_.nearestMonitor = 1;
    Load("[Fensterpositionen]\r\nFMMAIN=1,1,1,1\r\nfmOther=5,5\r\n");
    FakeWindow window;
    window.bounds = {255, 167, 820, 615};
    // The entry found without case is replaced in its place and respelled with the window's name;
    // other entries stay.
    StoreWindowPlacement(window, screen_);
    EXPECT_EQ(Positions(), (StringList{"fmMain=255,167,820,615", "fmOther=5,5"}));

    window.state = TWindowState::Maximized;
    // A maximized window stores the origin of its nearest monitor (index 1, at 1280,0) and M
    // instead of its size.
    StoreWindowPlacement(window, screen_);
    EXPECT_EQ(Positions()[0], "fmMain=1280,0,M");

    window.maximizeBox = false; // as Barvik's main window: four numbers even while maximized
    // Without a maximize box, the window's bounds are stored as four numbers.
    StoreWindowPlacement(window, screen_);
    EXPECT_EQ(Positions()[0], "fmMain=255,167,820,615");

    window.maximizeBox = true;
    screen_.nearestMonitor = -1; // no monitor found for it
    // With no nearest monitor, the maximized window also falls back to its bounds.
    StoreWindowPlacement(window, screen_);
    EXPECT_EQ(Positions()[0], "fmMain=255,167,820,615");
}

TEST_F(WindowLayoutsTest, OriginIsStoredOnlyForANormalWindow)
{
    Load("[Fensterpositionen]\r\nfmInidaten=10,20\r\n");
    FakeWindow dialog;
    dialog.name = "fmInidaten";
    dialog.bounds = {300, 200, 583, 414};
    // Minimized or maximized, the stored origin stays 10,20; only a Normal window writes its left
    // and top, and only those two numbers.
    for (const TWindowState state : {TWindowState::Minimized, TWindowState::Maximized}) {
        dialog.state = state;
        StoreWindowOrigin(dialog);
        EXPECT_EQ(Positions(), StringList{"fmInidaten=10,20"});
    }
    dialog.state = TWindowState::Normal;
    StoreWindowOrigin(dialog);
    EXPECT_EQ(Positions(), StringList{"fmInidaten=300,200"});
}

// Where the window system places the windows itself and does not tell where (Wayland), a stored size
// still applies, but nothing is moved or centred, and storing keeps the stored position for a window
// system that knows it: only the size is new.
TEST_F(WindowLayoutsTest, WhereWindowsCannotBePlacedOnlyTheirSizeIsKept)
{
    Load("[Fensterpositionen]\r\nfmMain=100,80,820,615\r\nfmInidaten=10,20\r\n");
    FakeWindow window;
    window.placeable = false;
    window.bounds = {0, 0, 400, 300};
    // The entry's size 820 x 615 is applied without a move, because the window system places the
    // window itself.
    GetWindowPosition(window, screen_);
    EXPECT_EQ(window.moves, 0);
    EXPECT_EQ(window.bounds.Width, 820);
    EXPECT_EQ(window.bounds.Height, 615);
    window.bounds = {-3, -30, 900, 700}; // where it seems to be
    // Storing keeps the stored 100,80 and takes only the size 900 x 700; the reported position
    // -3,-30 is not used.
    StoreWindowPlacement(window, screen_);

    FakeWindow dialog;
    dialog.name = "fmInidaten";
    dialog.placeable = false;
    // An unplaceable window's origin is not stored, so fmInidaten keeps 10,20.
    StoreWindowOrigin(dialog);

    FakeWindow unknown; // no stored place: not centred, and its size is kept without a position
    unknown.name = "fmOther";
    unknown.placeable = false;
    unknown.bounds = {0, 0, 720, 380};
    GetWindowPosition(unknown, screen_);
    EXPECT_EQ(unknown.moves, 0);
    // A new entry gets empty position fields, ",,720,380"; the maximized store after it leaves the
    // entry as it is, so 1920 x 1080 is not kept.
    StoreWindowPlacement(unknown, screen_);
    unknown.state = TWindowState::Maximized;
    unknown.bounds = {0, 0, 1920, 1080};
    StoreWindowPlacement(unknown, screen_);
    EXPECT_EQ(Positions(), (StringList{"fmMain=100,80,900,700", "fmInidaten=10,20", "fmOther=,,720,380"}));

    // Under X11 again the size without a position is applied where the window stands.
    FakeWindow placeable;
    placeable.name = "fmOther";
    placeable.bounds = {7, 9, 400, 300};
    // A placeable window takes the size from ",,720,380" where it stands, without a move.
    GetWindowPosition(placeable, screen_);
    EXPECT_EQ(placeable.moves, 0);
    EXPECT_EQ(placeable.bounds.Width, 720);
    EXPECT_EQ(placeable.bounds.Height, 380);
}

TEST_F(WindowLayoutsTest, SavingWritesPositionsAndRewritesGridLayoutsWithoutEmptyValues)
{
    Load("[Allgemein]\r\nSprache=STD\r\n[Fensterpositionen]\r\nfmAlt=1,2,3,4\r\nfmMain=0,0,820,615\r\n"
         "[GridLayouts]\r\ngrA=Spalte1;Spalte2\r\ngrLeer=\r\ngrB=x\r\n");
    FakeWindow window;
    window.bounds = {40, 30, 900, 700};
    StoreWindowPlacement(window, screen_);
    Save();
    // Saving rewrites the whole local file with a blank line after each section. The positions
    // entry carries StoreWindowPlacement's change, GridLayouts loses grLeer's empty value, and the
    // settings module adds its own [INI-DATEI], [CodeSite] and [System] sections.
    EXPECT_EQ(ReadBytes(dir_ / "Setting.Ini"),
              "[Allgemein]\r\nSprache=STD\r\n\r\n"
              "[Fensterpositionen]\r\nfmAlt=1,2,3,4\r\nfmMain=40,30,900,700\r\n\r\n"
              "[INI-DATEI]\r\nGlobal=" + dir_.Path() + "\r\n\r\n"
              "[CodeSite]\r\nEinstellungenSetzen=False\r\n\r\n"
              "[System]\r\nProFensterEinTaskiconLokal=Standard\r\n\r\n"
              "[GridLayouts]\r\ngrA=Spalte1;Spalte2\r\ngrB=x\r\n\r\n");
    // After saving, the lists are dropped.
    EXPECT_EQ(Positions(), StringList{"absent"});
}

TEST_F(WindowLayoutsTest, ListsAreDiscardedAlsoWhenTheFileIsNotOpen)
{
    Load("[Fensterpositionen]\r\nfmMain=1,2\r\n");
    const std::string before = ReadBytes(dir_ / "Setting.Ini");
    FakeWindow window;
    StoreWindowPlacement(window, screen_);
    // SaveLayouts without OpenSettings still drops both lists but leaves Setting.Ini as it was.
    SaveLayouts();
    EXPECT_EQ(Positions(), StringList{"absent"});
    EXPECT_FALSE(Settings().GridLayouts.has_value());
    EXPECT_EQ(ReadBytes(dir_ / "Setting.Ini"), before);
}

TEST_F(WindowLayoutsTest, LoadingReadsTheFileFromDiskAndKeepsTheListsWhenItIsGone)
{
    // The section header matches without case; lines are trimmed, blank lines are dropped, a
    // comment line is kept, and the next header ends the section.
    Load("[fensterpositionen]\r\n  fmMain = 1,2  \r\n\r\n; Kommentar\r\n[Andere]\r\nfmAlt=3,4\r\n");
    // Read as plain lines, not through the INI image, which would drop the comment.
    EXPECT_EQ(Positions(), (StringList{"fmMain = 1,2", "; Kommentar"}));

    ASSERT_TRUE(OpenSettings());
    // When the file is deleted while settings are open, LoadLayouts keeps the lists from the
    // earlier load.
    DeleteFile(dir_ / "Setting.Ini");
    LoadLayouts();
    EXPECT_EQ(Positions(), (StringList{"fmMain = 1,2", "; Kommentar"}));
    // The local file held by the settings state is cleared before CloseSettings, so closing has
    // none to act on.
    Settings().LocalFile.reset();
    CloseSettings();
}

TEST_F(WindowLayoutsTest, ModuleStopDiscardsTheListsWithoutWritingThem)
{
    Load("[Fensterpositionen]\r\nfmMain=1,2\r\n");
    const std::string before = ReadBytes(dir_ / "Setting.Ini");
    FakeWindow window;
    StoreWindowPlacement(window, screen_);
    // Stopping the module drops the lists and writes nothing, unlike SaveLayouts.
    FinalizeSettingsModule();
    EXPECT_EQ(Positions(), StringList{"absent"});
    EXPECT_EQ(ReadBytes(dir_ / "Setting.Ini"), before);
}

TEST(ExtractIniSection, CopiesTheTrimmedLinesOfOneSection)
{
    // Lines are trimmed before matching, so "[Fensterpositionen] " and "  [Next]" count as
    // headers. Of the two headers of that name, only the lines after the later one are kept: "a=1"
    // is lost, blank lines are skipped, and the result is b=2 and c.
    const StringList lines{"[Fensterpositionen] ", "a=1", "[FENSTERPOSITIONEN]", " \tb=2 ", "", "c", "  [Next]", "d=4"};
    StringList target{"old"};
    ExtractIniSection("Fensterpositionen", target, lines);
    EXPECT_EQ(target, (StringList{"b=2", "c"}));
    // A section that is not in the lines leaves the target empty, with its old content gone.
    ExtractIniSection("GridLayouts", target, lines);
    EXPECT_TRUE(target.empty());
}

} // namespace
} // namespace barvik
