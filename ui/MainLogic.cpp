// frmMain: the window's life, the conversion runs, the command line and the error report.
#include "ui/MainLogic.h"

#include <exception>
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

TMainLogic::TMainLogic(IWindowSystem& Window, TSchemaRunFactory SchemaRuns)
    : W(Window), FSchemaRuns(std::move(SchemaRuns)) {}

void TMainLogic::FormCreate() {
    SearchPane = TPane::None;
    UnitUnchanged = true;
    UnitSavedToFile = false;
    W.RegisterDropTarget();
    for (std::size_t i = 0; i < TabStops.size(); ++i) TabStops[i] = 8 * static_cast<int>(i + 1);
    LoadPreferences();
    W.SetToolButtonDown(TToolButton::tbtAutoGenerate, AutoGenerate);
    W.SetMenuItemChecked(TMenuItem::mnuFamilyUnit, FamilyUnit);
    SendTabStops(TPane::Input);
    SendTabStops(TPane::Output);
}

void TMainLogic::FormShow() { RunCommandLine(); }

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

void TMainLogic::GenerateClasses(const std::string& FileName) { ConversionRun(FileName, TRunKind::Unit); }

void TMainLogic::ViewSchemaTree(const std::string& FileName) { ConversionRun(FileName, TRunKind::Tree); }

void TMainLogic::ConversionRun(const std::string& FileName, TRunKind Kind) {
    if (!ConfirmSaveChanges()) return;
    W.ShowStatusWindow();
    W.ClearPane(TPane::Output);
    {
        // Whatever happens from here on, the status window is hidden before the run's
        // schema object goes.
        struct THideStatus {
            IWindowSystem& W;
            ~THideStatus() { W.HideStatusWindow(); }
        };
        std::unique_ptr<ISchemaRun> schema;
        THideStatus hideStatus{W};
        schema = FSchemaRuns();
        W.SetStatusText("Loading Nodes of XML Schema " + std::string(FileNamePart(FileName)));
        schema->LoadNodes(W.PaneText(TPane::Input), FileName);
        std::string text;
        if (Kind == TRunKind::Unit) {
            W.SetStatusText("Generating Delphi Classes");
            text = schema->GenerateUnit(FileName, W.ToolEditText(TToolEdit::edtProgrammerName),
                                        W.ToolEditText(TToolEdit::edtCompanyName), TUnitOptions{FamilyUnit});
        } else {
            W.SetStatusText("Generating Node Tree");
            text = schema->NodeTree();
        }
        PutPaneText(TPane::Output, text);
        CheckConversionResult();
        UnitSavedToFile = false;
        UnitUnchanged = true;
    }
    if (Kind == TRunKind::Unit) SendTabStops(TPane::Output);
}

void TMainLogic::CheckConversionResult() {
    if (W.PaneTextLength(TPane::Input) == 0)
        Ask(kEmptyInput, TMsgIcon::Information, TMsgButtons::OK);
    else if (W.PaneTextLength(TPane::Output) == 0)
        Ask(kEmptyResult, TMsgIcon::Warning, TMsgButtons::OK);
}

void TMainLogic::RunCommandLine() {
    const std::vector<std::string> args = W.CommandLineArguments();
    if (args.size() != 2) return;
    const std::string& schemaFile = args[0];
    const std::string& unitFile = args[1];
    if (!W.FileExists(schemaFile) || W.FileExists(unitFile)) return;
    const std::string folder = CommandLineFolderPart(unitFile);
    if (folder.empty() || !W.FolderExists(folder)) return;

    OpenedFiles[0] = schemaFile;
    PutPaneText(TPane::Input, W.ReadFile(schemaFile));
    GenerateClasses(schemaFile);
    W.WriteFile(unitFile, W.PaneText(TPane::Output));
    W.Terminate();
}

bool TMainLogic::HandleEvent(const std::function<void()>& Handler) {
    try {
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

void TMainLogic::PutPaneText(TPane Pane, const std::string& Text) { W.SetPaneText(Pane, NormalizeLineBreaks(Text)); }

void TMainLogic::SendTabStops(TPane Pane) { W.SetPaneTabStops(Pane, TabStops); }

TModalResult TMainLogic::Ask(const std::string& Text, TMsgIcon Icon, TMsgButtons Buttons) {
    return W.MessageBox(ApplicationTitle, Text, Icon, Buttons);
}

}  // namespace velmora
