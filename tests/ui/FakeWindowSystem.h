// A scripted window system for the main window's logic: answers to questions and
// dialogs are queued by the test, files live in memory, and every call that shows or
// changes something is written to Log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/MainLogic.h"
#include "ui/SchemaRun.h"
#include "ui/WindowSystem.h"

namespace velmora::test {

// Replaces the window system, the conversion run and the settings folder, so that the main
// window's logic can run inside a test. The logic calls the fake window, which takes its replies
// from public fields and keeps the resulting state in others for the test to inspect. Conversions
// go through the factory of the scripted runs, which note their inputs and return or throw what
// the test has set. LogicTest ties these together: the store, window and runs must exist before
// the logic, and the window then gets a pointer back to it.
struct TShownMessage {
    std::string Caption;
    std::string Text;
    TMsgIcon Icon;
    TMsgButtons Buttons;
};

struct TFakePane {
    std::string Text;
    // Byte offset into Text, like SelLength; neither is checked against the text's size.
    std::size_t SelStart = 0;
    std::size_t SelLength = 0;
    bool Focused = false;
    bool CanUndo = false;
    // Stays empty until SetPaneTabStops is called, so a test can tell "never set" from any value.
    std::optional<TTabStops> TabStops;
    TPaneFont Font;
    // Commands are only recorded, not carried out: a Cut leaves Text and the selection as they
    // were.
    std::vector<TEditCommand> Commands;
};

class TFakeWindowSystem : public IWindowSystem {
public:
    // Set by the test: memOutputChange of this logic hears of output pane changes.
    TMainLogic* Logic = nullptr;

    // ---- Script ----
    std::deque<TModalResult> Answers;                       // for YesNoCancel boxes
    // Each call takes the front entry. A queued nullopt is handed back as the dialog's result,
    // whereas an empty queue fails the test.
    std::deque<std::optional<std::string>> OpenAnswers;     // open dialog results
    std::deque<std::optional<std::string>> SaveAnswers;     // save dialog results
    // Not a queue: the same answer serves every call, and leaving it unset returns nullopt without
    // failing the test. CatalogsAnswer works the same way.
    std::optional<TPaneFont> FontAnswer;
    std::optional<std::vector<std::string>> CatalogsAnswer;
    std::vector<std::vector<std::string>> CatalogsShown;
    std::map<std::string, std::string> Files;
    std::set<std::string> Folders;
    // Paths listed here still count as existing when they are in Files; only reading them throws.
    std::set<std::string> Unreadable;
    std::set<std::string> Unwritable;
    std::vector<std::string> Arguments;
    TFindSettings Find;
    // The default 0 never cancels, because WorkerSteps is already 1 when the first step compares
    // it.
    int CancelAtStep = 0;   // the worker step (1, 2, ...) at which the user presses Cancel

    // ---- Record ----
    std::vector<std::string> Log;
    std::vector<TShownMessage> Messages;
    struct TDialogCall {
        std::string Filter, FileName, InitialDir;
    };
    std::vector<TDialogCall> OpenDialogs, SaveDialogs;
    std::vector<std::string> StatusTexts;
    std::vector<std::string> ProgressTexts;   // the progress line after each worker step
    // Counts over the whole life of the fake, not per conversion, so a second conversion goes on
    // from the earlier number.
    int WorkerSteps = 0;
    bool StatusVisible = false;
    bool ModifiedMark = false;
    std::string Caption = "Velmora";
    // An item has an entry only once its setter has been called; no defaults are filled in.
    std::map<TMenuItem, bool> MenuEnabled, MenuVisible, MenuChecked;
    std::map<TMenuItem, std::string> MenuCaption;
    std::map<TToolButton, bool> ButtonEnabled, ButtonDown;
    std::map<TToolEdit, std::string> Edits;
    TFakePane Input, Output;
    TWindowBounds Bounds{186, 153, 750, 500};
    TWindowState State = TWindowState::wsNormal;
    int InputWidth = 369;
    bool DropTarget = false;
    bool Terminated = false;
    bool FindDialogVisible = false;
    // Only WriteFile adds to this, so files a test puts into Files itself do not appear.
    std::vector<std::string> Written;   // paths, in order

    // Gives the live pane, so changes through the reference stick. Any value other than Input or
    // Output throws, which turns a stray TPane::None into a visible error.
    TFakePane& PaneRef(TPane Pane) {
        if (Pane == TPane::Input) return Input;
        if (Pane == TPane::Output) return Output;
        throw std::logic_error("no pane");
    }
    // Casting const away only reuses the lookup above; the result is const again and nothing is
    // modified on the way.
    const TFakePane& PaneRef(TPane Pane) const { return const_cast<TFakeWindowSystem*>(this)->PaneRef(Pane); }
    // Calls everything but Input "Output". The setters that use it call PaneRef first, so None has
    // already thrown by then.
    static const char* Name(TPane Pane) { return Pane == TPane::Input ? "Input" : "Output"; }

    TModalResult MessageBox(const std::string& Caption, const std::string& Text, TMsgIcon Icon,
                            TMsgButtons Buttons) override {
        Messages.push_back({Caption, Text, Icon, Buttons});
        Log.push_back("Message:" + Text);
        // Boxes with only an OK button use up no entry of Answers, so a test queues answers for
        // real questions only.
        if (Buttons == TMsgButtons::OK) return TModalResult::OK;
        if (Answers.empty()) {
            // Marks the test as failed but lets it run on; Cancel is then returned so that the
            // logic still gets a valid result.
            ADD_FAILURE() << "unexpected question: " << Text;
            return TModalResult::Cancel;
        }
        // Copied before pop_front, which destroys the element that front() refers to.
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::optional<std::string> ExecuteOpenDialog(const std::string& Filter, const std::string& FileName) override {
        OpenDialogs.push_back({Filter, FileName, {}});
        Log.push_back("OpenDialog");
        if (OpenAnswers.empty()) {
            ADD_FAILURE() << "unexpected open dialog";
            return std::nullopt;
        }
        auto answer = OpenAnswers.front();
        OpenAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> ExecuteSaveDialog(const std::string& Filter, const std::string& FileName,
                                                 const std::string& InitialDir) override {
        SaveDialogs.push_back({Filter, FileName, InitialDir});
        Log.push_back("SaveDialog");
        if (SaveAnswers.empty()) {
            ADD_FAILURE() << "unexpected save dialog";
            return std::nullopt;
        }
        auto answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    std::optional<TPaneFont> ExecuteFontDialog(const TPaneFont& Font) override {
        Log.push_back("FontDialog:" + Font.Name);
        return FontAnswer;
    }
    std::optional<std::vector<std::string>> ExecuteCatalogsDialog(const std::vector<std::string>& Files) override {
        CatalogsShown.push_back(Files);
        return CatalogsAnswer;
    }
    void ShowFindDialog() override {
        FindDialogVisible = true;
        Log.push_back("ShowFind");
    }
    void CloseFindDialog() override {
        FindDialogVisible = false;
        Log.push_back("CloseFind");
    }
    TFindSettings FindDialogSettings() const override { return Find; }
    void SetFindDialogText(const std::string& Text) override { Find.FindText = Text; }

    std::string PaneText(TPane Pane) const override { return PaneRef(Pane).Text; }
    std::size_t PaneTextLength(TPane Pane) const override { return PaneRef(Pane).Text.size(); }
    void SetPaneText(TPane Pane, const std::string& Text) override {
        TFakePane& pane = PaneRef(Pane);
        // Compared before the assignment below, since afterwards the two texts would always be
        // equal.
        const bool changed = pane.Text != Text;
        pane.Text = Text;
        pane.SelStart = pane.SelLength = 0;
        pane.CanUndo = false;
        Log.push_back(std::string("SetText:") + Name(Pane));
        // Comes last so that memOutputChange already sees the new text and the reset selection.
        // Setting the same text again, or changing the input pane, sends no notice.
        if (Pane == TPane::Output && changed && Logic) Logic->memOutputChange();
    }
    // Unlike SetPaneText, this does not call memOutputChange.
    void ClearPane(TPane Pane) override {
        TFakePane& pane = PaneRef(Pane);
        pane.Text.clear();
        pane.SelStart = pane.SelLength = 0;
        Log.push_back(std::string("Clear:") + Name(Pane));
    }
    void SetPaneTabStops(TPane Pane, const TTabStops& TabStops) override {
        PaneRef(Pane).TabStops = TabStops;
        Log.push_back(std::string("TabStops:") + Name(Pane));
    }
    bool PaneFocused(TPane Pane) const override { return PaneRef(Pane).Focused; }
    bool PaneCanUndo(TPane Pane) const override { return PaneRef(Pane).CanUndo; }
    void PaneCommand(TPane Pane, TEditCommand Command) override { PaneRef(Pane).Commands.push_back(Command); }
    std::size_t PaneSelStart(TPane Pane) const override { return PaneRef(Pane).SelStart; }
    std::size_t PaneSelLength(TPane Pane) const override { return PaneRef(Pane).SelLength; }
    void SetPaneSelection(TPane Pane, std::size_t Start, std::size_t Length) override {
        PaneRef(Pane).SelStart = Start;
        PaneRef(Pane).SelLength = Length;
    }
    TPaneFont PaneFontOf(TPane Pane) const override { return PaneRef(Pane).Font; }
    void SetPaneFont(TPane Pane, const TPaneFont& Font) override { PaneRef(Pane).Font = Font; }
    int InputPaneWidth() const override { return InputWidth; }
    void SetInputPaneWidth(int Width) override { InputWidth = Width; }

    void SetCaption(const std::string& Text) override {
        Caption = Text;
        Log.push_back("Caption:" + Text);
    }
    void SetModifiedMark(bool Modified) override { ModifiedMark = Modified; }
    TWindowBounds WindowBounds() const override { return Bounds; }
    void SetWindowBounds(const TWindowBounds& B) override { Bounds = B; }
    TWindowState WindowState() const override { return State; }
    void SetWindowState(TWindowState S) override { State = S; }
    void RegisterDropTarget() override { DropTarget = true; }
    void CloseWindow() override { Log.push_back("CloseWindow"); }
    std::string ToolEditText(TToolEdit Edit) const override {
        // Looks the edit up without inserting it, as a const method must; an edit that was never
        // set reads as an empty string.
        auto it = Edits.find(Edit);
        return it == Edits.end() ? std::string() : it->second;
    }
    void SetToolEditText(TToolEdit Edit, const std::string& Text) override { Edits[Edit] = Text; }
    void SetToolButtonDown(TToolButton Button, bool Down) override { ButtonDown[Button] = Down; }
    void SetToolButtonEnabled(TToolButton Button, bool Enabled) override { ButtonEnabled[Button] = Enabled; }
    void SetMenuItemEnabled(TMenuItem Item, bool Enabled) override { MenuEnabled[Item] = Enabled; }
    void SetMenuItemCaption(TMenuItem Item, const std::string& Text) override { MenuCaption[Item] = Text; }
    void SetMenuItemVisible(TMenuItem Item, bool Visible) override { MenuVisible[Item] = Visible; }
    void SetMenuItemChecked(TMenuItem Item, bool Checked) override { MenuChecked[Item] = Checked; }

    void ShowStatusWindow() override {
        StatusVisible = true;
        Log.push_back("ShowStatus");
    }
    void HideStatusWindow() override {
        StatusVisible = false;
        Log.push_back("HideStatus");
    }
    void SetStatusText(const std::string& Text) override {
        StatusTexts.push_back(Text);
        Log.push_back("Status:" + Text);
    }
    // The step runs on this thread; a Cancel pressed during it shows once it returns, as
    // when the run finished its step just before the request.
    void RunInWorker(const std::function<void()>& Work, TRunControl& Control,
                     const std::function<std::string()>& Progress) override {
        Log.push_back("Worker");
        // Counts first, then compares: with CancelAtStep 2 the first call runs untouched and the
        // second requests the cancel. Work still runs in that step, so the caller has to check
        // Control afterwards.
        if (++WorkerSteps == CancelAtStep) Control.Cancel();
        Work();
        // Reached only when Work returns. If it throws, the exception goes to the caller and the
        // step is counted but leaves no progress text.
        ProgressTexts.push_back(Progress());
    }

    bool FileExists(const std::string& Path) const override { return Files.count(Path) > 0; }
    bool FolderExists(const std::string& Path) const override { return Folders.count(Path) > 0; }
    std::string ReadFile(const std::string& Path) override {
        auto it = Files.find(Path);
        // A missing file and an unreadable one give the same error.
        if (it == Files.end() || Unreadable.count(Path)) throw std::runtime_error("Cannot open file " + Path);
        return it->second;
    }
    void WriteFile(const std::string& Path, const std::string& Bytes) override {
        // Thrown before anything changes, so a failed write keeps the old contents and leaves no
        // entry in Written or Log.
        if (Unwritable.count(Path)) throw std::runtime_error("Cannot create file " + Path);
        Files[Path] = Bytes;
        Written.push_back(Path);
        Log.push_back("Write:" + Path);
    }
    std::vector<std::string> CommandLineArguments() const override { return Arguments; }
    void Terminate() override {
        Terminated = true;
        Log.push_back("Terminate");
    }

    // Whether the log holds the entry.
    bool Logged(const std::string& Entry) const {
        for (const std::string& e : Log)
            if (e == Entry) return true;
        return false;
    }
};

// A conversion run whose answers the test sets; it records what it was given.
struct TScriptedRuns {
    // What one run object was given. The constructor of TRun adds it, so a run that is created but
    // never used still shows up with empty fields.
    struct TCall {
        std::string Text, FileName, GenerateFileName, Programmer, Company;
        bool Generated = false, Tree = false;
        std::optional<bool> Family;   // the unit options' family switch, once GenerateUnit ran
        TFetchRoutes Routes;
    };
    std::string Unit = "unit Uorder;\r\nend.";
    std::string Tree = "TSchema\r\n-TElement\r\n";
    // FailLoad is thrown by LoadNodes; FailGenerate by both GenerateUnit and NodeTree.
    std::string FailLoad, FailGenerate;   // a failure's message, when not empty
    std::vector<TCall> Calls;
    // Goes up in TRun's constructor and down in its destructor, so 0 means that the logic has
    // released every run.
    int Alive = 0;   // run objects not yet destroyed

    TSchemaRunFactory Factory() {
        // The lambda keeps a pointer to this object, and each run a reference, so it must stay in
        // place and outlive both the factory and the runs.
        return [this] { return std::unique_ptr<ISchemaRun>(new TRun(*this)); };
    }

private:
    class TRun : public ISchemaRun {
    public:
        explicit TRun(TScriptedRuns& Owner) : O(Owner) {
            ++O.Alive;
            // The other methods write to Calls.back(), so they record correctly only while this
            // run is the newest one; calls on an older run would land in the newer run's entry.
            O.Calls.emplace_back();
        }
        ~TRun() override { --O.Alive; }
        void LoadNodes(std::string_view Text, std::string_view FileName) override {
            // Copies the characters, because a string_view may refer to a buffer that is gone by
            // the time the test looks.
            O.Calls.back().Text = Text;
            O.Calls.back().FileName = FileName;
            // Thrown after recording, so a test can check the input of a failed load too.
            if (!O.FailLoad.empty()) throw std::runtime_error(O.FailLoad);
        }
        std::string GenerateUnit(std::string_view FileName, std::string_view Programmer, std::string_view Company,
                                 const TUnitOptions& Options) override {
            TCall& c = O.Calls.back();
            // Set before the possible failure below: Generated tells that the step was tried, not
            // that it succeeded.
            c.Generated = true;
            c.Family = Options.Family;
            c.GenerateFileName = FileName;
            c.Programmer = Programmer;
            c.Company = Company;
            if (!O.FailGenerate.empty()) throw std::runtime_error(O.FailGenerate);
            // Depends on the text LoadNodes stored: without that call, or with empty input, the
            // result is empty instead of Unit.
            return c.Text.empty() ? std::string() : O.Unit;
        }
        void SetFetchRoutes(const TFetchRoutes& Routes) override { O.Calls.back().Routes = Routes; }
        std::string NodeTree() override {
            O.Calls.back().Tree = true;
            if (!O.FailGenerate.empty()) throw std::runtime_error(O.FailGenerate);
            return O.Calls.back().Text.empty() ? std::string() : O.Tree;
        }

    private:
        TScriptedRuns& O;
    };
};

// A private settings store folder for each test, so nothing touches the user's settings.
class TPrivateStore {
public:
    TPrivateStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-ui-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer. A throw here leaves the environment untouched, which matters because the
        // destructor does not run for an object whose constructor failed.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        Dir = pattern;
        // Copied into a string before setenv, which may invalidate the pointer from getenv. Saved
        // stays empty when the variable did not exist, so the destructor knows to remove it rather
        // than set it to "".
        if (const char* old = std::getenv("VELMORA_REGISTRY_DIR")) Saved = old;
        setenv("VELMORA_REGISTRY_DIR", Dir.c_str(), 1);
    }
    ~TPrivateStore() {
        if (Saved) setenv("VELMORA_REGISTRY_DIR", Saved->c_str(), 1);
        else unsetenv("VELMORA_REGISTRY_DIR");
        std::error_code ignored;
        // The overload with an error code reports a failed removal instead of throwing, since an
        // exception leaving a destructor would end the program.
        std::filesystem::remove_all(Dir, ignored);
    }
    std::filesystem::path Dir;

private:
    std::optional<std::string> Saved;
};

// The logic over the fake, created as the program creates the window.
class LogicTest : public ::testing::Test {
protected:
    // Window.Logic is set only in the body, once Logic is complete; output pane changes made while
    // it is being constructed therefore send no notice back.
    LogicTest() : Logic(Window, Runs.Factory()) { Window.Logic = &Logic; }

    // Members are built in the order declared. Store comes first so that the registry folder is
    // already redirected when Logic is created, and Window and Runs precede Logic because it is
    // given both. Destruction runs the other way, so Logic is gone before anything it uses.
    TPrivateStore Store;
    TFakeWindowSystem Window;
    TScriptedRuns Runs;
    TMainLogic Logic;
};

}  // namespace velmora::test
