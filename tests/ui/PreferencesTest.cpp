// Preferences: what the window reads at start and writes at close and when a font is
// chosen, through the settings store in a private folder.
#include <gtest/gtest.h>

#include <fstream>

#include "../generator/EnvGuard.h"
#include "FakeWindowSystem.h"
#include "settings/BriskRegistry.h"

namespace velmora::test {
namespace {

// Runs the window logic against a fake window and checks both sides of it: what FormCreate takes
// from the settings store into the window, and what FormClose or a dialog puts back. R reads and
// writes the same store as the logic, so a test can seed values before FormCreate and inspect them
// afterwards. Seeding has to come before FormCreate, because that is where the values are loaded.
// A restart is played by a second fake window with its own logic on the unchanged store; both
// logics share the fixture's Runs, which records the generator calls.
class PreferencesTest : public LogicTest {
protected:
    TBriskRegistry R;
    // Tells a stored value from an absent one where reading alone could not, since a read gives
    // back its default for a missing name.
    bool Has(const char* Section, const std::string& Name) const { return R.ValueExists(true, Section, Name); }
    // The default -999 is a value no test stores, so a missing entry cannot pass for a real number
    // such as 0.
    int Int(const char* Section, const char* Name) const { return R.ReadInteger(true, Section, Name, -999); }
    // The default "<absent>" keeps a missing entry apart from one stored as an empty string, which
    // several tests expect.
    std::string Str(const char* Section, const char* Name) const { return R.ReadString(true, Section, Name, "<absent>"); }
};

TEST_F(PreferencesTest, FirstStartWritesEveryDefault) {
    // Fixes the resolution the font height depends on: 8 points at 96 pixels per inch are 8 * 96 /
    // 72 = 10.7, rounded to 11 and kept as the negative height -11.
    Window.Input.Font.PixelsPerInch = 96;
    Logic.FormCreate();
    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_EQ(Window.Bounds, (TWindowBounds{186, 153, 750, 500}));
    EXPECT_EQ(Window.State, TWindowState::wsNormal);
    EXPECT_FALSE(Logic.AutoGenerate);
    EXPECT_FALSE(Logic.FamilyUnit);
    EXPECT_FALSE(Window.MenuChecked.at(TMenuItem::mnuFamilyUnit));
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(Logic.OpenedFiles[k], "");

    EXPECT_EQ(Int("Window", "Left"), 186);
    EXPECT_EQ(Int("Window", "Top"), 153);
    EXPECT_EQ(Int("Window", "Width"), 750);
    EXPECT_EQ(Int("Window", "Height"), 500);
    // The entry exists but is empty: a first start records no window state, while a normal close
    // later writes "wsNormal".
    EXPECT_EQ(Str("Window", "WindowsState"), "");
    EXPECT_EQ(Int("Layout", "Width"), 369);
    for (const char* name : {"ProgrammerName", "CompanyName", "LastSavedFile"}) EXPECT_EQ(Str("Settings", name), "");
    EXPECT_TRUE(Has("Settings", "Auto Generate"));
    // The default passed is the opposite of the expected value, so false can only come from the
    // store.
    EXPECT_FALSE(R.ReadBool(true, "Settings", "Auto Generate", true));
    EXPECT_TRUE(Has("Settings", "Family Unit"));
    EXPECT_FALSE(R.ReadBool(true, "Settings", "Family Unit", true));
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(Has("Settings", "OpenedFile" + std::to_string(n)));
    // The opened files are kept under the numbered names 1 to 5 only; no unnumbered entry is
    // written.
    EXPECT_FALSE(Has("Settings", "LastOpenedFile"));
    EXPECT_EQ(Str("Font", "Color"), "-16777208");
    EXPECT_EQ(Int("Font", "Height"), -11);
    EXPECT_EQ(Str("Font", "Name"), "Courier New");
    EXPECT_EQ(Int("Font", "PixelsPerInch"), 96);
    EXPECT_EQ(Int("Font", "Size"), 8);
    EXPECT_EQ(Str("Font", "Style"), "");
    EXPECT_EQ(Window.Output.Font, Window.Input.Font);
    EXPECT_EQ(Window.Input.Font.Height, -11);
}

TEST_F(PreferencesTest, StoredValuesAreApplied) {
    R.WriteInteger(true, "Window", "Width", 900);
    R.WriteInteger(true, "Window", "Height", 640);
    R.WriteInteger(true, "Layout", "Width", 420);
    R.WriteString(true, "Settings", "ProgrammerName", "Ann");
    R.WriteString(true, "Settings", "CompanyName", "Acme");
    R.WriteBool(true, "Settings", "Auto Generate", true);
    R.WriteBool(true, "Settings", "Family Unit", true);
    R.WriteString(true, "Settings", "LastSavedFile", "/u/Uorder.pas");
    R.WriteString(true, "Settings", "OpenedFile1", "/s/order.xsd");
    // Slot 2 is left out on purpose of the gap: slot 3 must stay in its place and not move up, and
    // only the menu item of the empty slot is hidden.
    R.WriteString(true, "Settings", "OpenedFile3", "/s/third.xsd");
    R.WriteString(true, "Font", "Name", "DejaVu Sans Mono");
    R.WriteString(true, "Font", "Color", "255");
    R.WriteString(true, "Font", "Style", "fsItalic");
    // Only the size is seeded, not the height, so the height checked below has to be derived from
    // it.
    R.WriteInteger(true, "Font", "Size", 10);

    Logic.FormCreate();

    EXPECT_TRUE(Window.Messages.empty());
    EXPECT_EQ(Window.Bounds.Width, 900);
    EXPECT_EQ(Window.Bounds.Height, 640);
    EXPECT_EQ(Window.InputWidth, 420);
    EXPECT_EQ(Window.Edits[TToolEdit::edtProgrammerName], "Ann");
    EXPECT_EQ(Window.Edits[TToolEdit::edtCompanyName], "Acme");
    EXPECT_TRUE(Logic.AutoGenerate);
    EXPECT_TRUE(Window.ButtonDown[TToolButton::tbtAutoGenerate]);
    EXPECT_TRUE(Logic.FamilyUnit);
    EXPECT_TRUE(Window.MenuChecked[TMenuItem::mnuFamilyUnit]);
    EXPECT_EQ(Logic.LastSavedFile, "/u/Uorder.pas");
    EXPECT_EQ(Logic.OpenedFiles[0], "/s/order.xsd");
    EXPECT_EQ(Logic.OpenedFiles[2], "/s/third.xsd");
    EXPECT_TRUE(Window.MenuVisible[TMenuItem::mnuFileOpened1]);
    EXPECT_FALSE(Window.MenuVisible[TMenuItem::mnuFileOpened2]);
    EXPECT_TRUE(Window.MenuVisible[TMenuItem::mnuFileOpened3]);
    EXPECT_EQ(Window.Input.Font.Name, "DejaVu Sans Mono");
    EXPECT_EQ(Window.Input.Font.Color, 255);
    EXPECT_EQ(Window.Input.Font.Style, TFontStyles{fsItalic});
    // The size is applied last and decides the height.
    EXPECT_EQ(Window.Input.Font.Height, -13);
    EXPECT_EQ(Window.Output.Font, Window.Input.Font);
}

TEST_F(PreferencesTest, CloseWritesPlacementAndSettings) {
    Logic.FormCreate();
    // Changed after the start and directly in the fake window, so FormClose must ask the window
    // for its current values instead of writing back the loaded ones.
    Window.Bounds = {10, 20, 800, 600};
    Window.InputWidth = 300;
    Window.Edits[TToolEdit::edtProgrammerName] = "Ann";
    Window.Edits[TToolEdit::edtCompanyName] = "Acme";
    // The switch is off after a first start, so one click turns it on.
    Logic.tbtAutoGenerateClick();
    Logic.LastSavedFile = "/u/U.pas";
    Logic.FormClose();
    EXPECT_EQ(Int("Window", "Left"), 10);
    EXPECT_EQ(Int("Window", "Top"), 20);
    EXPECT_EQ(Int("Window", "Width"), 800);
    EXPECT_EQ(Int("Window", "Height"), 600);
    EXPECT_EQ(Str("Window", "WindowsState"), "wsNormal");
    EXPECT_EQ(Int("Layout", "Width"), 300);
    EXPECT_EQ(Str("Settings", "ProgrammerName"), "Ann");
    EXPECT_EQ(Str("Settings", "CompanyName"), "Acme");
    EXPECT_TRUE(R.ReadBool(true, "Settings", "Auto Generate", false));
    EXPECT_EQ(Str("Settings", "LastSavedFile"), "/u/U.pas");
}

// The family switch, turned from what the store held, is written at close and is what
// the next start shows and generates with.
class FamilyUnitPreferenceTest : public PreferencesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FamilyUnitPreferenceTest, SurvivesACloseAndTheNextStart) {
    const bool turnedTo = GetParam();
    // Stores the opposite of the wanted state, because the click only toggles. For true: false is
    // stored, the click makes it true, and the close writes true. The run for false starts from a
    // stored true, so a default of false cannot make it pass.
    R.WriteBool(true, "Settings", "Family Unit", !turnedTo);
    Logic.FormCreate();
    ASSERT_EQ(Logic.FamilyUnit, !turnedTo);
    Logic.mnuFamilyUnitClick();
    Logic.FormClose();
    EXPECT_EQ(R.ReadBool(true, "Settings", "Family Unit", !turnedTo), turnedTo);

    TFakeWindowSystem next;
    TMainLogic restarted(next, Runs.Factory());
    next.Logic = &restarted;
    restarted.FormCreate();
    EXPECT_EQ(restarted.FamilyUnit, turnedTo);
    EXPECT_EQ(next.MenuChecked.at(TMenuItem::mnuFamilyUnit), turnedTo);
    next.Input.Text = "<xs:schema/>";
    restarted.tbtGenerateClick();
    // The first logic never generated, so the one recorded call belongs to the restarted one.
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].Family, turnedTo);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, FamilyUnitPreferenceTest, ::testing::Bool());

// The catalog list chosen in its dialog is kept, read at the next start, and every run
// resolves through it after the catalogs of XML_CATALOG_FILES, with the user's cache.
TEST_F(PreferencesTest, CatalogFilesAreKeptAndReachEveryRun) {
    // The variable holds a list separated by spaces, as a plain path and as a file URI. The URI
    // must arrive as a path with %20 decoded, giving "/etc/xml/b c.xml".
    const TEnvGuard catalogs("XML_CATALOG_FILES", "/etc/xml/a.xml file:///etc/xml/b%20c.xml");
    const TEnvGuard cache("XDG_CACHE_HOME", "/tmp/cache-home");
    Logic.FormCreate();
    EXPECT_TRUE(Logic.CatalogFiles.empty());
    // The second path contains a space and must stay one entry through storing and reading, unlike
    // the space-separated list of the variable.
    Window.CatalogsAnswer = std::vector<std::string>{"/data/one.xml", "/data/two words.xml"};
    Logic.mnuCatalogsClick();
    ASSERT_EQ(Window.CatalogsShown.size(), 1u);
    // The dialog is offered the list in force, which is still empty at the first click.
    EXPECT_TRUE(Window.CatalogsShown[0].empty());
    Window.CatalogsAnswer.reset();  // cancelled: nothing changes
    Logic.mnuCatalogsClick();
    EXPECT_EQ(Logic.CatalogFiles.size(), 2u);

    // The first logic is not closed, so the list must have been stored when it was chosen, and the
    // cancelled dialog must not have cleared it.
    TFakeWindowSystem next;
    TMainLogic restarted(next, Runs.Factory());
    next.Logic = &restarted;
    restarted.FormCreate();
    EXPECT_EQ(restarted.CatalogFiles, (std::vector<std::string>{"/data/one.xml", "/data/two words.xml"}));
    next.Input.Text = "<xs:schema/>";
    restarted.tbtGenerateClick();
    ASSERT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(Runs.Calls[0].Routes.Catalogs, (std::vector<std::string>{"/etc/xml/a.xml", "/etc/xml/b c.xml",
                                                                       "/data/one.xml", "/data/two words.xml"}));
    // The cache folder is the user's cache directory with "velmora" below it.
    EXPECT_EQ(Runs.Calls[0].Routes.CacheFolder, "/tmp/cache-home/velmora");
    EXPECT_FALSE(Runs.Calls[0].Routes.Offline);
}

TEST_F(PreferencesTest, MaximizedCloseKeepsTheBoundsAndReopensMaximized) {
    Logic.FormCreate();
    Window.Bounds = {0, 0, 1920, 1080};
    Window.State = TWindowState::wsMaximized;
    Logic.FormClose();
    // The first start stored 750 by 500. A maximized close leaves these in place, as 1920 by 1080
    // would otherwise become the size to restore to.
    EXPECT_EQ(Int("Window", "Width"), 750);
    EXPECT_EQ(Int("Window", "Height"), 500);
    EXPECT_EQ(Str("Window", "WindowsState"), "wsMaximized");

    TFakeWindowSystem next;
    TMainLogic restarted(next, Runs.Factory());
    restarted.FormCreate();
    EXPECT_EQ(next.State, TWindowState::wsMaximized);
}

TEST_F(PreferencesTest, MinimizedCloseWritesTheBoundsButNoState) {
    // Seeded so that a state left alone can be told from one overwritten: after the minimized
    // close the old "wsMaximized" must still be there.
    R.WriteString(true, "Window", "WindowsState", "wsMaximized");
    Logic.FormCreate();
    Window.Bounds = {5, 6, 700, 400};
    Window.State = TWindowState::wsMinimized;
    Logic.FormClose();
    EXPECT_EQ(Int("Window", "Width"), 700);
    EXPECT_EQ(Str("Window", "WindowsState"), "wsMaximized");
}

// State names are compared with their exact case, unlike the font style names, which are read in
// any case. An unknown state is no error; the window just opens normal.
TEST_F(PreferencesTest, StateInCapitalsIsNotRecognised) {
    R.WriteString(true, "Window", "WindowsState", "WSMAXIMIZED");
    Logic.FormCreate();
    EXPECT_EQ(Window.State, TWindowState::wsNormal);
}

TEST_F(PreferencesTest, ChosenBoldItalicFontIsAppliedAndStored) {
    Logic.FormCreate();
    TPaneFont chosen;
    chosen.Name = "DejaVu Sans Mono";
    chosen.PixelsPerInch = 96;
    chosen.SetSize(12);
    chosen.Style = fsBold | fsItalic;
    chosen.Color = 0x00FF0000;
    Window.FontAnswer = chosen;
    Logic.mnuFontClick();
    EXPECT_EQ(Window.Input.Font, chosen);
    EXPECT_EQ(Window.Output.Font, chosen);
    // No FormClose is called here: the font is stored as soon as it is chosen.
    EXPECT_EQ(Str("Font", "Style"), "fsBold,fsItalic");
    EXPECT_EQ(Str("Font", "Name"), "DejaVu Sans Mono");
    // Stored as decimal text: 0x00FF0000 is 255 * 65536 = 16711680.
    EXPECT_EQ(Str("Font", "Color"), "16711680");
    EXPECT_EQ(Int("Font", "Size"), 12);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16, kept as a negative height.
    EXPECT_EQ(Int("Font", "Height"), -16);
    EXPECT_EQ(Int("Font", "PixelsPerInch"), 96);
}

TEST_F(PreferencesTest, CancelledFontDialogChangesNothing) {
    Logic.FormCreate();
    const TPaneFont before = Window.Input.Font;
    Window.FontAnswer.reset();
    Logic.mnuFontClick();
    EXPECT_EQ(Window.Input.Font, before);
    // The dialog was opened with the current font's name, and its entry is the last in the log:
    // nothing logged follows a cancel.
    EXPECT_EQ(Window.Log.back(), "FontDialog:Courier New");
}

// A bad stored value: the load stops there, the rest of the start is skipped, and the
// message reaches the error report.
struct TBadValueCase {
    // Section and Name say where Text is stored before the start; Message is the exact report
    // expected for it.
    const char* Section;
    const char* Name;
    const char* Text;
    const char* Message;
};

class BadValueTest : public PreferencesTest, public ::testing::WithParamInterface<TBadValueCase> {};

TEST_P(BadValueTest, StopsTheStartAndIsReported) {
    // Written as a string even for "Width", which is read as an integer. That read fails in the
    // store itself, while "red" is read as text and fails only when converted, hence the different
    // messages.
    R.WriteString(true, GetParam().Section, GetParam().Name, GetParam().Text);
    // HandleEvent catches what FormCreate throws, turns it into one error message and returns
    // false.
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.FormCreate(); }));
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Text, GetParam().Message);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Error);
    // Tab stops that are still unset show that the start did not carry on after the failed load.
    EXPECT_FALSE(Window.Input.TabStops.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadValueTest,
    ::testing::Values(TBadValueCase{"Font", "Color", "red", "'red' is not a valid integer value."},
                      TBadValueCase{"Font", "Style", "fsBold,fsHeavy", "Invalid property element: fsHeavy."},
                      TBadValueCase{"Window", "Width", "wide", "Failed to get data for 'Width'"}));

struct TStyleCase {
    const char* Text;
    TFontStyles Style;
};

class FontStyleTextTest : public ::testing::TestWithParam<TStyleCase> {};

// Brackets, blanks around the names and letter case do not matter, and empty text means no style.
// "[fsBold, fsItalic]" reads the same as "fsBold,fsItalic".
TEST_P(FontStyleTextTest, ReadsTheNamesInAnyCaseAndLayout) { EXPECT_EQ(ParseFontStyle(GetParam().Text), GetParam().Style); }

INSTANTIATE_TEST_SUITE_P(Cases, FontStyleTextTest,
                         ::testing::Values(TStyleCase{"", 0}, TStyleCase{"fsBold", fsBold},
                                           TStyleCase{"[fsBold, fsItalic]", fsBold | fsItalic},
                                           TStyleCase{"FSUNDERLINE,fsstrikeout", fsUnderline | fsStrikeOut},
                                           TStyleCase{"  fsItalic ", fsItalic}));

TEST(FontStyleText, WritesTheNamesInTheFixedOrder) {
    // The styles are bits of one value, so the order they are combined in is lost and the text
    // follows a fixed one. That keeps the stored text the same for equal styles.
    EXPECT_EQ(FontStyleText(fsStrikeOut | fsBold | fsUnderline | fsItalic), "fsBold,fsItalic,fsUnderline,fsStrikeOut");
    EXPECT_EQ(FontStyleText(0), "");
}

TEST_F(PreferencesTest, FailedSaveAtCloseIsReported) {
    Logic.FormCreate();
    // A store folder that cannot be made: below a plain file.
    const auto blocker = Store.Dir / "file";
    { std::ofstream(blocker) << "x"; }
    // Set only after FormCreate, which needs a working store. A directory cannot be created below
    // a plain file, so the save at close has to fail.
    setenv("VELMORA_REGISTRY_DIR", (blocker / "store").c_str(), 1);
    EXPECT_FALSE(Logic.HandleEvent([&] { Logic.FormClose(); }));
    ASSERT_EQ(Window.Messages.size(), 1u);
    EXPECT_EQ(Window.Messages[0].Icon, TMsgIcon::Error);
}

}  // namespace
}  // namespace velmora::test
