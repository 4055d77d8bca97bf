// frmMain: the window's life, the conversion runs, the command line and the error report.
#include "ui/MainLogic.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "reader/FileIO.h"
#include "reader/XmlSchema.h"
#include "ui/PathText.h"

namespace velmora {

namespace {

constexpr const char* kEmptyInput = "Can't convert an empty XML Schema Diagram (XSD).";
constexpr const char* kEmptyResult =
    "Can't convert the XML Schema Diagram (XSD) to Delphi Classes\r\n"
    "The schema is probable incorrect or is written in an old standard.";

}  // namespace

// The window is kept by reference and must outlive this object. The factory is kept too, because
// each run asks it for a new schema object.
TMainLogic::TMainLogic(IWindowSystem& Window, TSchemaRunFactory SchemaRuns)
    : W(Window), FSchemaRuns(std::move(SchemaRuns)) {}

void TMainLogic::FormCreate() {
    SearchPane = TPane::None;
    UnitSavedToFile = false;
    MarkUnit(true);
    W.RegisterDropTarget();
    for (std::size_t i = 0; i < TabStops.size(); ++i) TabStops[i] = 8 * static_cast<int>(i + 1);
    // Comes before the button and the menu item are set, so that they show the flags as the loaded
    // preferences leave them.
    LoadPreferences();
    W.SetToolButtonDown(TToolButton::tbtAutoGenerate, AutoGenerate);
    W.SetMenuItemChecked(TMenuItem::mnuFamilyUnit, FamilyUnit);
    SendTabStops(TPane::Input);
    SendTabStops(TPane::Output);
}

void TMainLogic::FormShow() { RunCommandLine(); }

bool TMainLogic::FormCloseQuery() { return ConfirmSaveChanges(); }

void TMainLogic::FormClose() { SavePreferences(); }

void TMainLogic::mnuExitClick() { W.CloseWindow(); }

void TMainLogic::tbtGenerateClick() { GenerateClasses(OpenedFiles[0]); }

void TMainLogic::tbtViewTreeClick() { ViewSchemaTree(OpenedFiles[0]); }

void TMainLogic::tbtAutoGenerateClick() {
    AutoGenerate = !AutoGenerate;
    W.SetToolButtonDown(TToolButton::tbtAutoGenerate, AutoGenerate);
}

void TMainLogic::mnuFamilyUnitClick() {
    FamilyUnit = !FamilyUnit;
    W.SetMenuItemChecked(TMenuItem::mnuFamilyUnit, FamilyUnit);
}

// A cancelled dialog gives no value and leaves the list alone, while an empty list is a choice
// like the others and removes all catalogs. A run copies the list when it starts, so the new one
// counts from the next run on.
void TMainLogic::mnuCatalogsClick() {
    const std::optional<std::vector<std::string>> chosen = W.ExecuteCatalogsDialog(CatalogFiles);
    if (!chosen) return;
    CatalogFiles = *chosen;
    SaveSettings();
}

void TMainLogic::GenerateClasses(const std::string& FileName) { ConversionRun(FileName, TRunKind::Unit); }

void TMainLogic::ViewSchemaTree(const std::string& FileName) { ConversionRun(FileName, TRunKind::Tree); }

// Does the work of both Generate and View Tree: the schema is loaded on the worker, the text for
// Kind is made there, and the window's thread then puts it in the output pane. The pane is written
// only after the last step has succeeded, so a cancelled run leaves the old output and its marks
// in place.
void TMainLogic::ConversionRun(const std::string& FileName, TRunKind Kind) {
    if (FRunning) return;  // one run at a time; the window takes no input during a run anyway
    if (!ConfirmSaveChanges()) return;
    // Clears FRunning on every way out, early returns and exceptions included. If it stayed set,
    // no later run could start.
    struct TRunning {
        bool& Flag;
        explicit TRunning(bool& f) : Flag(f) { Flag = true; }
        ~TRunning() { Flag = false; }
    } running(FRunning);
    // The schema object and the progress function both hold on to this, so it is declared outside
    // the block in which they live and is destroyed after them.
    TRunControl control;
    std::string text;
    {
        // Whatever happens from here on, the status window is hidden after the run's
        // schema object has gone.
        struct THideStatus {
            IWindowSystem& W;
            ~THideStatus() { W.HideStatusWindow(); }
        };
        // Has to stay ahead of the schema: locals are destroyed in reverse order, and that alone
        // makes the hiding come last.
        THideStatus hideStatus{W};
        W.ShowStatusWindow();
        std::unique_ptr<ISchemaRun> schema = FSchemaRuns();
        schema->SetRunControl(&control);
        TFetchRoutes routes;
        routes.Catalogs = CatalogFilesFromEnvironment();
        routes.Catalogs.insert(routes.Catalogs.end(), CatalogFiles.begin(), CatalogFiles.end());
        routes.CacheFolder = DefaultCacheFolder();
        schema->SetFetchRoutes(routes);
        // The worker reads copies: the window's controls belong to the window's thread.
        const std::string input = W.PaneText(TPane::Input);
        const std::string programmer = W.ToolEditText(TToolEdit::edtProgrammerName);
        const std::string company = W.ToolEditText(TToolEdit::edtCompanyName);
        const TUnitOptions options{FamilyUnit, &control};
        const auto progress = [&control] { return RunProgressText(control); };
        // One step of the run on the worker; false when the user cancelled it, whatever
        // the step made is then dropped and nothing changes.
        const auto step = [&](const std::function<void()>& Work) {
            try {
                W.RunInWorker(Work, control, progress);
            } catch (const ECancelled&) {
                return false;
            } catch (...) {
                // A failed run leaves the output pane empty, as a finished one would
                // have cleared it.
                if (!control.Cancelled()) {
                    W.ClearPane(TPane::Output);
                    throw;
                }
            }
            // Reached after work that finished and after a failure that followed a cancel request;
            // such a failure is not reported. A request that arrives just as the work completes
            // still counts, and the result is dropped.
            return !control.Cancelled();
        };
        W.SetStatusText("Loading Nodes of XML Schema " + std::string(FileNamePart(FileName)));
        if (!step([&] { schema->LoadNodes(input, FileName); })) return;
        if (Kind == TRunKind::Unit) {
            W.SetStatusText("Generating Delphi Classes");
            // The line breaks are mended in place: a copy would hold the unit twice.
            if (!step([&] {
                    text = schema->GenerateUnit(FileName, programmer, company, options);
                    NormalizeLineBreaksInPlace(text);
                }))
                return;
        } else {
            W.SetStatusText("Generating Node Tree");
            // Switches RunProgressText to its line with the node count alone before the listing
            // starts.
            control.Stage.store(TRunStage::Listing, std::memory_order_relaxed);
            if (!step([&] {
                    text = schema->NodeTree();
                    NormalizeLineBreaksInPlace(text);
                }))
                return;
        }
        W.ClearPane(TPane::Output);
        W.SetPaneText(TPane::Output, text);
        // The message box comes up while FRunning is still set, so no second run can start behind
        // it.
        CheckConversionResult();
        // These marks come after the pane is filled: if the new text is reported through
        // memOutputChange, the unit would otherwise count as edited by the user.
        UnitSavedToFile = false;
        MarkUnit(true);
    }
    if (Kind == TRunKind::Unit) SendTabStops(TPane::Output);
}

// The input is tested first, so with both panes empty only the empty schema is reported and not a
// bad result.
void TMainLogic::CheckConversionResult() {
    if (W.PaneTextLength(TPane::Input) == 0)
        Ask(kEmptyInput, TMsgIcon::Information, TMsgButtons::OK);
    else if (W.PaneTextLength(TPane::Output) == 0)
        Ask(kEmptyResult, TMsgIcon::Warning, TMsgButtons::OK);
}

// One argument opens a schema in the window; two convert a schema into a unit file and end the
// application. With another number of arguments nothing happens.
void TMainLogic::RunCommandLine() {
    const std::vector<std::string> args = W.CommandLineArguments();
    if (args.size() == 1 && !args[0].empty()) {
        // A schema to open, as a file manager's "Open With" passes it; the recent-file
        // list keeps it by its full path.
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(args[0], error);
        // The path is tidied as text only, so "/a/../b.xsd" becomes "/b.xsd" without a look at the
        // disk. If no absolute path can be made, the argument is used as given.
        const std::string file = error ? args[0] : path.lexically_normal().string();
        OpenSchemaFile(file, std::string(FileNamePart(file)));
        return;
    }
    if (args.size() != 2) return;
    const std::string& schemaFile = args[0];
    const std::string& unitFile = args[1];
    // The schema must exist, and the unit file must not, so a command line does not replace a
    // file. When a condition fails, the window just stays open, without a message.
    if (!W.FileExists(schemaFile) || W.FileExists(unitFile)) return;
    const std::string folder = CommandLineFolderPart(unitFile);
    if (folder.empty() || !W.FolderExists(folder)) return;

    // Set directly and not through AddRecentFile, so the other entries keep their places and the
    // list is not stored here.
    OpenedFiles[0] = schemaFile;
    PutPaneText(TPane::Input, W.ReadFile(schemaFile));
    GenerateClasses(schemaFile);
    // The unit is taken from the pane because GenerateClasses returns nothing. A failed run throws
    // past this point: no file is written and the application is not ended.
    W.WriteFile(unitFile, W.PaneText(TPane::Output));
    W.Terminate();
}

bool TMainLogic::HandleEvent(const std::function<void()>& Handler) {
    try {
        // The order of the handlers below matters: bad_alloc is itself a std::exception, and the
        // general handler would catch it first and show its what() text.
        Handler();
        return true;
    } catch (const std::bad_alloc&) {
        ShowException("Out of memory");
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown failure");
    }
    return false;
}

void TMainLogic::ShowException(const std::string& Message) {
    std::string text = Message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    try {
        W.MessageBox(ApplicationTitle, text, TMsgIcon::Error, TMsgButtons::OK);
    } catch (...) {
        // Nothing more can be told when the report itself fails.
    }
}

// For text that comes from a file. ConversionRun does not use it, as its text has already been
// normalized on the worker.
void TMainLogic::PutPaneText(TPane Pane, const std::string& Text) { W.SetPaneText(Pane, NormalizeLineBreaks(Text)); }

void TMainLogic::MarkUnit(bool Unchanged) {
    UnitUnchanged = Unchanged;
    W.SetModifiedMark(!Unchanged);
}

namespace {

// 1234567 as "1,234,567".
std::string GroupedNumber(uint64_t Value) {
    std::string digits = std::to_string(Value);
    // Works from the right, so the positions still to come are not moved by a comma: 1234567
    // becomes "1234,567" at i = 7 and "1,234,567" at i = 4, and i = 1 ends the loop. Three digits
    // or fewer get no comma.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
    return digits;
}

std::string Counted(uint64_t Count, const char* One, const char* Many) {
    return GroupedNumber(Count) + " " + (Count == 1 ? One : Many);
}

}  // namespace

// With 1 document and 1234 nodes the Reading stage gives "1 document, 1,234 nodes". Each counter
// is read on its own while the worker may be counting, so the numbers in a line need not belong to
// the same moment. A finished run gives an empty line.
std::string TMainLogic::RunProgressText(const TRunControl& Control) {
    switch (Control.Stage.load(std::memory_order_relaxed)) {
        case TRunStage::Reading:
            return Counted(Control.Documents.load(std::memory_order_relaxed), "document", "documents") + ", " +
                   Counted(Control.Nodes.load(std::memory_order_relaxed), "node", "nodes");
        case TRunStage::Generating:
            return Counted(Control.Classes.load(std::memory_order_relaxed), "class", "classes");
        case TRunStage::Listing:
            return Counted(Control.Nodes.load(std::memory_order_relaxed), "node", "nodes");
        case TRunStage::Done:
            break;
    }
    return {};
}

void TMainLogic::SendTabStops(TPane Pane) { W.SetPaneTabStops(Pane, TabStops); }

TModalResult TMainLogic::Ask(const std::string& Text, TMsgIcon Icon, TMsgButtons Buttons) {
    return W.MessageBox(ApplicationTitle, Text, Icon, Buttons);
}

}  // namespace velmora
