/*
 * Builds the main window and carries out what the program's logic asks of it. Toolkit events and
 * triggered actions go through Dispatch into FLogic, which calls back into the methods here to
 * read or change panes, menus, dialogs and files. Construction has a fixed order: the actions must
 * exist before the menus and the tool bar look them up by object name, and the logic's FormCreate
 * runs last. The first showing places the window and then queues the logic's FormShow. Long work
 * runs on a second thread in RunInWorker while a local event loop keeps the window alive.
 */
#include "ui/MainWindow.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerxml.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include "reader/FileIO.h"
#include "ui/FindDialog.h"
#include "ui/PaneEditor.h"
#include "ui/StatusWindow.h"
#include "ui/ToolIcons.h"

namespace velmora {

namespace {

// Texts from the logic are UTF-8. The length is passed along, so a zero byte inside the text does
// not end it.
QString FromBytes(const std::string& Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A message text for the screen: CR LF becomes the toolkit's line break.
QString MessageText(const std::string& Text) {
    QString text = FromBytes(Text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// File names travel as the file system's bytes.
QString PathToQt(const std::string& Path) { return QFile::decodeName(QByteArray::fromStdString(Path)); }
std::string PathFromQt(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

// "Label|pattern|Label|pattern" to the toolkit's "Label (pattern);;...".
QString DialogFilter(const std::string& Filter) {
    // "Schema|*.xsd;*.xml" splits into two parts and becomes "Schema (*.xsd *.xml)", since Qt
    // separates patterns by blanks. The loop takes whole pairs, so a label without a pattern at
    // the end is dropped.
    const QStringList parts = FromBytes(Filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString& label = parts[i];
        // A label that already has a parenthesis stays as it is: Qt then reads the patterns from
        // inside that one, and the part after the bar is not used.
        filters << (label.contains(QLatin1Char('(')) ? label : label + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

// Menu captions show "&" as it is.
QString MenuCaption(const std::string& Caption) {
    QString caption = FromBytes(Caption);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

// Vertical resolution as a whole number: 95.6 gives 96, and so does a widget without a screen. The
// result is at least 1.
int ScreenPixelsPerInch(const QWidget* Widget) {
    const QScreen* screen = Widget->screen();
    return std::max(1, static_cast<int>(std::lround(screen ? screen->logicalDotsPerInchY() : 96.0)));
}

// The modifiers come from the key event itself. A key event knows nothing of mouse buttons, so
// those are asked of the application as they are at this moment.
TShiftState ShiftOf(const QKeyEvent* Event) {
    TShiftState shift = 0;
    const Qt::KeyboardModifiers mods = Event->modifiers();
    if (mods & Qt::ShiftModifier) shift |= ssShift;
    if (mods & Qt::AltModifier) shift |= ssAlt;
    if (mods & Qt::ControlModifier) shift |= ssCtrl;
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

// The local paths of dropped items, in order; an item that is no local file gives an
// empty path.
std::vector<std::string> DroppedPaths(const QMimeData* Data) {
    std::vector<std::string> paths;
    for (const QUrl& url : Data->urls()) paths.push_back(url.isLocalFile() ? PathFromQt(url.toLocalFile()) : std::string());
    return paths;
}

// Length limit of the two edits on the tool bar; QLineEdit also cuts a text set by the program to
// it.
constexpr int kMaxTitleBarEditLength = 255;
// The window frame's extent when the window system has not told it yet: title bar and
// borders of common desktops.
constexpr int kAssumedFrameWidth = 16;
constexpr int kAssumedFrameHeight = 40;
// How often the status window's progress line is refreshed during a run.
constexpr int kProgressIntervalMs = 100;

}  // namespace

// FLogic receives this window before any child widget exists. FormCreate is therefore dispatched
// at the very end, when the panes, actions, edits and dialogs it can reach through the window are
// in place.
TfrmMain::TfrmMain(std::vector<std::string> Arguments, QWidget* Parent)
    : QMainWindow(Parent), FLogic(*this), FArguments(std::move(Arguments)) {
    setObjectName(QStringLiteral("frmMain"));
    SetCaption(TMainLogic::ApplicationTitle);
    setWindowIcon(ApplicationIcon());
    // Design placement; the window opens centred on the desktop all the same.
    move(186, 153);
    resize(750, 500);
    CreatePanes();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(true);
    FStatus = new TfrmStatus(this);
    FFind = new TFindDialog(this);
    connect(FFind, &TFindDialog::Find, this, [this] { Dispatch([this] { FLogic.FindDialogFind(); }); });
    // Set before FormCreate runs, so that Terminate already works from there. The exit is queued
    // because QCoreApplication::exit has no effect while no event loop is running; the queued call
    // waits until one does.
    OnTerminate = [] {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    Dispatch([this] { FLogic.FormCreate(); });
}

TfrmMain::~TfrmMain() {
    // The logic goes before the child widgets: no event of theirs may reach it any more.
    for (TPaneEditor* pane : {FInput, FOutput}) {
        // The widgets are deleted by the base class, after the members of this class are gone. A
        // focus change or edit signal during that time would reach a destroyed FLogic, so filters
        // and connections are cut while it still exists.
        pane->removeEventFilter(this);
        pane->viewport()->removeEventFilter(this);
        pane->disconnect(this);
    }
    FCompanyName->removeEventFilter(this);
    FProgrammerName->removeEventFilter(this);
    FFind->disconnect(this);
}

// The one way from toolkit events into the logic. It returns no result: a caller that needs one,
// such as closeEvent, presets a variable to the refusing value and lets the handler overwrite it.
void TfrmMain::Dispatch(const std::function<void()>& Handler) { FLogic.HandleEvent(Handler); }

// The object name is the key by which CreateMenus and CreateToolBar find the action again, and the
// window must be its direct parent, as they search no deeper. The handler is copied into the
// connection and so outlives this call.
QAction* TfrmMain::NewAction(const char* Name, const QString& Text, const std::function<void()>& Handler) {
    auto* action = new QAction(Text, this);
    action->setObjectName(QString::fromLatin1(Name));
    connect(action, &QAction::triggered, this, [this, Handler] { Dispatch(Handler); });
    return action;
}

void TfrmMain::CreatePanes() {
    FInput = new TPaneEditor(new QsciLexerXML, this);
    FInput->setObjectName(QStringLiteral("memInput"));
    FInput->setToolTip(QStringLiteral("XML Schema"));
    FOutput = new TPaneEditor(new QsciLexerPascal, this);
    FOutput->setObjectName(QStringLiteral("memOutput"));
    FOutput->setToolTip(QStringLiteral("Delphi Unit"));
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FSplitter->setHandleWidth(2);
    // Keeps the user from dragging either pane down to nothing.
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(FInput);
    FSplitter->addWidget(FOutput);
    // The input pane keeps its width; the output pane takes the rest.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    // A first guess from the design width; PlaceAtFirstShow sets the sizes again when the real
    // width is known.
    FSplitter->setSizes({FInputWidth, std::max(0, width() - FInputWidth)});
    setCentralWidget(FSplitter);

    // The output pane alone reports its edits to the logic.
    connect(FOutput, &TPaneEditor::Edited, this, [this] { Dispatch([this] { FLogic.memOutputChange(); }); });
    for (TPaneEditor* pane : {FInput, FOutput}) {
        // Both objects are watched because a scroll area gets keys and focus itself, while mouse
        // and drop events arrive at its viewport.
        pane->installEventFilter(this);
        pane->viewport()->installEventFilter(this);
    }
}

void TfrmMain::CreateActions() {
    // Makes a menu action. An empty key means no shortcut and a null picture no icon; the picture
    // is read during the call, so a pointer to a local is enough.
    const auto add = [this](const char* Name, const QString& Text, const QKeySequence& Key, TToolPicture* Picture,
                            const std::function<void()>& Handler) {
        QAction* action = NewAction(Name, Text, Handler);
        if (!Key.isEmpty()) action->setShortcut(Key);
        if (Picture) action->setIcon(ToolIcon(*Picture));
        return action;
    };
    TToolPicture clear = TToolPicture::Clear, open = TToolPicture::Open, save = TToolPicture::Save,
                 cut = TToolPicture::Cut, copy = TToolPicture::Copy, paste = TToolPicture::Paste,
                 tree = TToolPicture::ViewTree, generate = TToolPicture::Generate;
    add("mnuClear", QStringLiteral("&Clear"), QKeySequence(Qt::CTRL | Qt::Key_N), &clear, [this] { FLogic.tbtClearClick(); });
    add("mnuOpen", QStringLiteral("&Open XML Schema"), QKeySequence(Qt::CTRL | Qt::Key_O), &open, [this] { FLogic.tbtOpenClick(); });
    add("mnuSave", QStringLiteral("&Save Delphi Unit"), QKeySequence(Qt::CTRL | Qt::Key_S), &save, [this] { FLogic.tbtSaveClick(); });
    add("mnuSaveAs", QStringLiteral("Save Delphi Unit &As"), {}, nullptr, [this] { FLogic.mnuSaveAsClick(); });
    // The entries stay hidden until the logic gives them a caption and shows them. The item is
    // computed, k = 1 giving mnuFileOpened1 and k = 5 giving mnuFileOpened5, so these five
    // enumerators must follow one another without a gap.
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "mnuFileOpened" + std::to_string(k);
        QAction* entry = add(name.c_str(), QString(), {}, nullptr, [this, k] { FLogic.mnuFileOpenedClick(k); });
        entry->setVisible(false);
        FMenuItems[static_cast<TMenuItem>(static_cast<int>(TMenuItem::mnuFileOpened1) + k - 1)] = entry;
    }
    add("mnuExit", QStringLiteral("E&xit"), {}, nullptr, [this] { FLogic.mnuExitClick(); });
    // Items the logic enables, renames, shows or checks are entered in FMenuItems. The SetMenuItem
    // methods look them up with at(), so an item has to be entered here before the logic may name
    // it.
    FMenuItems[TMenuItem::mnuUndo] = add("mnuUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr, [this] { FLogic.mnuUndoClick(); });
    FMenuItems[TMenuItem::mnuCut] = add("mnuCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &cut, [this] { FLogic.mnuCutClick(); });
    FMenuItems[TMenuItem::mnuCopy] = add("mnuCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &copy, [this] { FLogic.mnuCopyClick(); });
    FMenuItems[TMenuItem::mnuPast] = add("mnuPast", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &paste, [this] { FLogic.mnuPastClick(); });
    FMenuItems[TMenuItem::mnuSelectAll] = add("mnuSelectAll", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), nullptr, [this] { FLogic.mnuSelectAllClick(); });
    add("mnuFind", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, [this] { FLogic.mnuFindClick(); });
    add("mnuFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), nullptr, [this] { FLogic.mnuFindNextClick(); });
    add("mnuFont", QStringLiteral("F&ont"), {}, nullptr, [this] { FLogic.mnuFontClick(); });
    add("mnuGenerateDelphiUnit", QStringLiteral("&Generate Classes"), QKeySequence(Qt::Key_F9), &generate, [this] { FLogic.tbtGenerateClick(); });
    add("mnuViewTree", QStringLiteral("&View Tree"), QKeySequence(Qt::Key_F5), &tree, [this] { FLogic.tbtViewTreeClick(); });
    QAction* familyUnit = add("mnuFamilyUnit", QStringLiteral("Whole &Family in One Unit"), {}, nullptr,
                              [this] { FLogic.mnuFamilyUnitClick(); });
    // Qt flips the check mark of a checkable action before it emits triggered, so the handler runs
    // with the mark already changed. SetMenuItemChecked lets the logic set it to its own flag.
    familyUnit->setCheckable(true);
    FMenuItems[TMenuItem::mnuFamilyUnit] = familyUnit;
    add("mnuCatalogs", QStringLiteral("XML &Catalogs..."), {}, nullptr, [this] { FLogic.mnuCatalogsClick(); });
    add("mnuAbout", QStringLiteral("&About..."), {}, nullptr, [this] {
        QMessageBox::about(this, QString::fromLatin1(TMainLogic::ApplicationTitle),
                           QStringLiteral("<b>Velmora</b><p>Version %1</p><p>XML Schema to Delphi unit converter.</p>")
                               .arg(QStringLiteral(VELMORA_VERSION)));
    });

    // The tool buttons: pictures with hints; Cut, Copy and Paste have no hint.
    const auto button = [this](const char* Name, TToolPicture Picture, const QString& Hint, const std::function<void()>& Handler) {
        // The buttons carry no shortcut of their own: the same key on a menu action and a button
        // action would be ambiguous, and Qt would then trigger neither. The hint doubles as the
        // action's text because Qt shows the text when the tool tip is empty; with both empty no
        // hint appears.
        QAction* action = NewAction(Name, Hint, Handler);
        action->setIcon(ToolIcon(Picture));
        action->setToolTip(Hint);
        return action;
    };
    button("tbtClear", TToolPicture::Clear, QStringLiteral("Clear (Ctrl+N)"), [this] { FLogic.tbtClearClick(); });
    button("tbtOpen", TToolPicture::Open, QStringLiteral("Open XML Schema (Ctrl+O)"), [this] { FLogic.tbtOpenClick(); });
    button("tbtSave", TToolPicture::Save, QStringLiteral("Save Delphi Unit (Ctrl+S)"), [this] { FLogic.tbtSaveClick(); });
    // These buttons call the handlers of the matching Edit menu items. They are kept in
    // FToolButtons so that the logic can enable and disable them.
    FToolButtons[TToolButton::tbtCut] = button("tbtCut", TToolPicture::Cut, QString(), [this] { FLogic.mnuCutClick(); });
    FToolButtons[TToolButton::tbtCopy] = button("tbtCopy", TToolPicture::Copy, QString(), [this] { FLogic.mnuCopyClick(); });
    FToolButtons[TToolButton::tbtPast] = button("tbtPast", TToolPicture::Paste, QString(), [this] { FLogic.mnuPastClick(); });
    button("tbtViewTree", TToolPicture::ViewTree, QStringLiteral("View XML Schema Tree (F5)"), [this] { FLogic.tbtViewTreeClick(); });
    button("tbtGenerate", TToolPicture::Generate, QStringLiteral("Generate Delphi Classes (F9)"), [this] { FLogic.tbtGenerateClick(); });
    QAction* autoGenerate = button("tbtAutoGenerate", TToolPicture::AutoGenerate, QStringLiteral("Auto Generate Unit"),
                                   [this] { FLogic.tbtAutoGenerateClick(); });
    autoGenerate->setCheckable(true);
    FToolButtons[TToolButton::tbtAutoGenerate] = autoGenerate;
}

void TfrmMain::CreateMenus() {
    // Finds an action by the name CreateActions gave it. A name that does not match yields null,
    // so a renamed action has to be renamed here as well.
    const auto action = [this](const char* Name) { return findChild<QAction*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    for (const char* name : {"mnuClear", "mnuOpen", "mnuSave", "mnuSaveAs"}) file->addAction(action(name));
    file->addSeparator()->setObjectName(QStringLiteral("mnuFileN1"));
    for (int k = 1; k <= 5; ++k) file->addAction(action(("mnuFileOpened" + std::to_string(k)).c_str()));
    QAction* n2 = file->addSeparator();
    n2->setObjectName(QStringLiteral("mnuFileN2"));
    n2->setVisible(false);
    file->addAction(action("mnuExit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->addAction(action("mnuUndo"));
    edit->addSeparator();
    for (const char* name : {"mnuCut", "mnuCopy", "mnuPast", "mnuSelectAll"}) edit->addAction(action(name));
    edit->addSeparator();
    edit->addAction(action("mnuFind"));
    edit->addAction(action("mnuFindNext"));
    edit->addSeparator();
    edit->addAction(action("mnuFont"));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    tools->addAction(action("mnuGenerateDelphiUnit"));
    tools->addAction(action("mnuViewTree"));
    tools->addSeparator();
    tools->addAction(action("mnuFamilyUnit"));
    tools->addAction(action("mnuCatalogs"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(action("mnuAbout"));

    // F10 opens the first menu, as Alt alone highlights the menu bar.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("actMenuBar"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this, [this] {
        // The test is needed because first() must not be called on an empty list.
        if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().first());
    });
    // This action is in no menu, and a shortcut works only for an action that belongs to a widget,
    // so it is added to the window itself.
    addAction(menuKey);
}

void TfrmMain::CreateToolBar() {
    const auto action = [this](const char* Name) { return findChild<QAction*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly); };
    FToolBar = addToolBar(QStringLiteral("Main Toolbar"));
    FToolBar->setObjectName(QStringLiteral("tblMain"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const char* name : {"tbtClear", "tbtOpen", "tbtSave"}) FToolBar->addAction(action(name));
    FToolBar->addSeparator();
    for (const char* name : {"tbtCut", "tbtCopy", "tbtPast"}) FToolBar->addAction(action(name));
    FToolBar->addSeparator();
    for (const char* name : {"tbtViewTree", "tbtGenerate", "tbtAutoGenerate"}) FToolBar->addAction(action(name));
    FToolBar->addSeparator();
    // The window's event filter is installed on the edits for the sake of file drops; for other
    // events it passes them on.
    const auto edit = [this](const char* Name, const QString& Hint) {
        auto* line = new QLineEdit(FToolBar);
        line->setObjectName(QString::fromLatin1(Name));
        line->setToolTip(Hint);
        line->setFixedWidth(121);
        line->setMaxLength(kMaxTitleBarEditLength);
        line->installEventFilter(this);
        return line;
    };
    FCompanyName = edit("edtCompanyName", QStringLiteral("Type here the company name"));
    FToolBar->addWidget(FCompanyName);
    FToolBar->addSeparator();
    FProgrammerName = edit("edtProgrammerName", QStringLiteral("Type here your name"));
    FToolBar->addWidget(FProgrammerName);
}

// Maps the logic's pane to its editor. None gives null, which the callers answer with an empty
// text, a zero, false or no action.
TPaneEditor* TfrmMain::Pane(TPane Pane) const {
    switch (Pane) {
        case TPane::Input: return FInput;
        case TPane::Output: return FOutput;
        case TPane::None: break;
    }
    return nullptr;
}

// ---- Events ----

void TfrmMain::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // Show events come again whenever the window is hidden and shown; placement and FormShow
    // belong to the first one.
    if (FShown) return;
    // From here on InputPaneWidth and SetInputPaneWidth work on the splitter itself instead of the
    // remembered width.
    FShown = true;
    PlaceAtFirstShow();
    // The first showing runs the command line once the window is on the screen.
    QMetaObject::invokeMethod(this, [this] { Dispatch([this] { FLogic.FormShow(); }); }, Qt::QueuedConnection);
}

void TfrmMain::PlaceAtFirstShow() {
    // The window opens centred on the desktop at its current size.
    // A size stored on a larger screen (or at a smaller scale) shrinks to fit, so that the
    // title bar, the menus and the tool bar are on the screen.
    if (const QScreen* screen = this->screen(); screen && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The desktop without task bars and docks.
        const QRect desktop = screen->availableGeometry();
        // What the title bar and borders add to the client size. Before the window system has
        // framed the window both differences are 0, and the assumed extent takes their place.
        QSize frame = frameGeometry().size() - size();
        if (frame.width() <= 0 && frame.height() <= 0) frame = QSize(kAssumedFrameWidth, kAssumedFrameHeight);
        // The largest client size that fits with its frame. A desktop of 1366 x 728 and the
        // assumed frame leave 1350 x 688, so a window of 1400 x 700 shrinks to that.
        const QSize room(std::max(1, desktop.width() - frame.width()), std::max(1, desktop.height() - frame.height()));
        if (width() > room.width() || height() > room.height())
            resize(std::min(width(), room.width()), std::min(height(), room.height()));
        // move() places the frame, not the client area, so the frame counts in the centring. On a
        // 1366 x 728 desktop at 0,0 the centre is 682,363; a 750 x 500 window with the assumed
        // frame goes to 682 - 383 = 299 and 363 - 270 = 93.
        const QPoint topLeft = desktop.center() - QPoint((width() + frame.width()) / 2, (height() + frame.height()) / 2);
        // The lower limits keep the title bar reachable when the window is as large as the
        // desktop.
        move(std::max(desktop.left(), topLeft.x()), std::max(desktop.top(), topLeft.y()));
    }
    // The output pane gets what the input pane and the handle leave. With a splitter 750 wide, an
    // input width of 300 and a handle of 2 that is 448.
    FSplitter->setSizes({FInputWidth, std::max(0, FSplitter->width() - FInputWidth - FSplitter->handleWidth())});
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
    // A run ends by its own Cancel first; the unit's unsaved changes are saved or given up.
    bool mayClose = false;
    // During a run the question is not asked at all: mayClose stays false and the window stays
    // open.
    if (!FLogic.Running()) Dispatch([this, &mayClose] { mayClose = FLogic.FormCloseQuery(); });
    if (!mayClose) {
        Event->ignore();
        return;
    }
    // Becomes true only after FormClose has returned. If it breaks off before that, the close is
    // refused and the window stays.
    bool saved = false;
    Dispatch([this, &saved] {
        FLogic.FormClose();
        saved = true;
    });
    if (!saved) {
        Event->ignore();
        return;
    }
    FFind->hide();
    FStatus->hide();
    Event->accept();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event) {
    // Qt delivers a drop only where the drag was accepted, so entering and moving both have to
    // answer for data with URLs.
    if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* Event) {
    if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* Event) {
    if (!Event->mimeData()->hasUrls()) return;
    Event->acceptProposedAction();
    // Reached for drops on the window itself; those over the panes and edits are taken in
    // eventFilter and do not arrive here.
    const std::vector<std::string> paths = DroppedPaths(Event->mimeData());
    Dispatch([this, &paths] { FLogic.WMDropFiles(paths); });
}

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    // Files dropped anywhere on the window go to the drop handler, also over the panes
    // and the edits, which would otherwise take the file names as text.
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) && acceptDrops()) {
        // Drag enter and drag move events derive from QDropEvent, so one cast serves all three
        // types. The acceptDrops test keeps this branch idle until RegisterDropTarget has been
        // called.
        auto* drop = static_cast<QDropEvent*>(Event);
        if (drop->mimeData()->hasUrls()) {
            drop->acceptProposedAction();
            if (type == QEvent::Drop) {
                const std::vector<std::string> paths = DroppedPaths(drop->mimeData());
                Dispatch([this, &paths] { FLogic.WMDropFiles(paths); });
            }
            // Stops the event here, so the pane or edit below does not insert anything.
            return true;
        }
    }
    // An editor and its viewport count as the same pane. The tool bar edits give None and have no
    // further handling here.
    const TPane pane = Watched == FInput || Watched == FInput->viewport()     ? TPane::Input
                       : Watched == FOutput || Watched == FOutput->viewport() ? TPane::Output
                                                                              : TPane::None;
    if (pane == TPane::None) return QMainWindow::eventFilter(Watched, Event);
    switch (type) {
        case QEvent::KeyPress: {
            // Only Alt by itself is held back below. Ctrl+Alt, which Windows reports for AltGr,
            // does not equal Alt alone, so characters typed with AltGr still reach the editor.
            const auto* key = static_cast<QKeyEvent*>(Event);
            // Alt with a character key is a menu's mnemonic, never text; one that no menu
            // takes does nothing.
            if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) == Qt::AltModifier &&
                !key->text().isEmpty() && key->text().front().isPrint())
                return true;
            // The logic hears of the key before the editor does. Afterwards the event goes on to
            // the base filter, so the editor still handles the key.
            const TShiftState shift = ShiftOf(key);
            if (pane == TPane::Input)
                Dispatch([&] { FLogic.memInputKeyDown(key->key(), shift); });
            else
                Dispatch([&] { FLogic.memOutputKeyDown(key->key(), shift); });
            break;
        }
        case QEvent::KeyRelease:
            // A key held down produces repeated releases; the logic is told of the last, real one
            // only.
            if (!static_cast<QKeyEvent*>(Event)->isAutoRepeat())
                Dispatch([&] { pane == TPane::Input ? FLogic.memInputKeyUp() : FLogic.memOutputKeyUp(); });
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Counts for the editor and not for its viewport, so that one change of focus is not
            // reported twice.
            if (Watched == Pane(pane)) Dispatch([this] { FLogic.MemoEnterExit(); });
            break;
        case QEvent::MouseButtonRelease:
            // A click in the input pane.
            if (pane == TPane::Input && Watched == FInput->viewport()) Dispatch([this] { FLogic.MemoEnterExit(); });
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// ---- IWindowSystem ----

TModalResult TfrmMain::MessageBox(const std::string& Caption, const std::string& Text, TMsgIcon Icon,
                                  TMsgButtons Buttons) {
    const QMessageBox::Icon icon = Icon == TMsgIcon::Information ? QMessageBox::Information
                                   : Icon == TMsgIcon::Warning   ? QMessageBox::Warning
                                                                 : QMessageBox::Critical;
    // While the main window is hidden the box gets no parent and stands as a window of its own.
    QMessageBox box(icon, FromBytes(Caption), MessageText(Text), QMessageBox::NoButton, isVisible() ? this : nullptr);
    if (Buttons == TMsgButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return TModalResult::Yes;
        case QMessageBox::No: return TModalResult::No;
        case QMessageBox::Ok: return TModalResult::OK;
        // Closing the box without a button counts as OK when OK was the only choice, otherwise as
        // Cancel.
        default: return Buttons == TMsgButtons::OK ? TModalResult::OK : TModalResult::Cancel;
    }
}

std::optional<std::string> TfrmMain::ExecuteOpenDialog(const std::string& Filter, const std::string& FileName) {
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), PathToQt(FileName), DialogFilter(Filter));
    // An empty name is how Qt tells that the dialog was cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return PathFromQt(chosen);
}

std::optional<std::string> TfrmMain::ExecuteSaveDialog(const std::string& Filter, const std::string& FileName,
                                                       const std::string& InitialDir) {
    // Joined without a separator, so InitialDir has to end in one or be empty: "out/" and
    // "unit.pas" give "out/unit.pas".
    const QString start = PathToQt(InitialDir + FileName);
    // The dialog does not ask before an existing file is chosen; that question is left to the
    // caller.
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), start, DialogFilter(Filter), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    return PathFromQt(chosen);
}

std::optional<TPaneFont> TfrmMain::ExecuteFontDialog(const TPaneFont& Font) {
    // The dialog opens on the font the panes really show (a fallback when the named one
    // is not installed); OK without a change leaves the font as it was.
    QFont initial = ToQFont(Font, ScreenPixelsPerInch(this));
    // QFontInfo tells which font the system really uses for the request, which can differ from the
    // name asked for.
    const QFontInfo real(initial);
    initial.setFamily(real.family());
    initial.setStyleName(QFontDatabase::styleString(real));  // else the dialog may pick another face
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this);
    if (!ok) return std::nullopt;
    // Point sizes are fractions that can come back slightly changed, hence the margin of 0.05. In
    // this case the caller gets its own Font back, with the stored name and not that of the
    // fallback.
    if (chosen.family() == initial.family() && std::abs(chosen.pointSizeF() - initial.pointSizeF()) < 0.05 &&
        chosen.bold() == initial.bold() && chosen.italic() == initial.italic() &&
        chosen.underline() == initial.underline() && chosen.strikeOut() == initial.strikeOut())
        return Font;
    // Starts from the old font to keep what the dialog does not offer, such as the colour.
    TPaneFont font = Font;
    font.Name = chosen.family().toStdString();
    font.PixelsPerInch = ScreenPixelsPerInch(this);
    // pointSize() is -1 for a font measured in pixels. Its pixel size is then stored as a negative
    // Height, 13 pixels as -13.
    if (chosen.pointSize() > 0)
        font.SetSize(chosen.pointSize());
    else
        font.Height = -std::max(1, chosen.pixelSize());
    // The style is put together from nothing, so an attribute switched off in the dialog
    // disappears.
    font.Style = 0;
    if (chosen.bold()) font.Style |= fsBold;
    if (chosen.italic()) font.Style |= fsItalic;
    if (chosen.underline()) font.Style |= fsUnderline;
    if (chosen.strikeOut()) font.Style |= fsStrikeOut;
    return font;
}

std::optional<std::vector<std::string>> TfrmMain::ExecuteCatalogsDialog(const std::vector<std::string>& Files) {
    QStringList lines;
    for (const std::string& file : Files) lines << PathToQt(file);
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QStringLiteral("XML Catalogs"),
        QStringLiteral("OASIS XML catalog files that resolve imported and included URLs, one per line:"),
        lines.join(QLatin1Char('\n')), &ok);
    // Cancel gives no value, which differs from an accepted empty text: that returns an empty
    // list, so the user can remove all catalogs.
    if (!ok) return std::nullopt;
    std::vector<std::string> files;
    // Blanks around a name are cut off and empty lines skipped, so "a", a blank line and " b" give
    // two files.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString file = line.trimmed();
        if (!file.isEmpty()) files.push_back(PathFromQt(file));
    }
    return files;
}

void TfrmMain::ShowFindDialog() {
    // show() alone does nothing for a dialog already open behind another window; raising and
    // activating bring it forward.
    FFind->show();
    FFind->raise();
    FFind->activateWindow();
}

// Hidden, not destroyed: the same dialog, with its settings, comes back at the next
// ShowFindDialog.
void TfrmMain::CloseFindDialog() { FFind->hide(); }

TFindSettings TfrmMain::FindDialogSettings() const { return FFind->Settings(); }

void TfrmMain::SetFindDialogText(const std::string& Text) { FFind->SetFindText(Text); }

std::string TfrmMain::PaneText(TPane Pane) const {
    // The parameter hides the method of the same name, hence this->Pane here and in the methods
    // below.
    const TPaneEditor* pane = this->Pane(Pane);
    return pane ? pane->Bytes() : std::string();
}

std::size_t TfrmMain::PaneTextLength(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane ? pane->ByteLength() : 0;
}

void TfrmMain::SetPaneText(TPane Pane, const std::string& Text) {
    if (TPaneEditor* pane = this->Pane(Pane)) pane->SetBytes(Text);
}

void TfrmMain::ClearPane(TPane Pane) {
    if (TPaneEditor* pane = this->Pane(Pane)) pane->ClearQuietly();
}

void TfrmMain::SetPaneTabStops(TPane Pane, const TTabStops& TabStops) {
    if (TPaneEditor* pane = this->Pane(Pane)) pane->SetTabStops(TabStops);
}

bool TfrmMain::PaneFocused(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane && pane->hasFocus();
}

bool TfrmMain::PaneCanUndo(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane && pane->isUndoAvailable();
}

void TfrmMain::PaneCommand(TPane Pane, TEditCommand Command) {
    TPaneEditor* pane = this->Pane(Pane);
    if (!pane) return;
    switch (Command) {
        case TEditCommand::Undo: pane->undo(); break;
        case TEditCommand::Cut: pane->cut(); break;
        case TEditCommand::Copy: pane->copy(); break;
        case TEditCommand::Paste: pane->paste(); break;
        case TEditCommand::SelectAll: pane->selectAll(true); break;
    }
}

std::size_t TfrmMain::PaneSelStart(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane ? pane->SelStart() : 0;
}

std::size_t TfrmMain::PaneSelLength(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane ? pane->SelLength() : 0;
}

void TfrmMain::SetPaneSelection(TPane Pane, std::size_t Start, std::size_t Length) {
    if (TPaneEditor* pane = this->Pane(Pane)) pane->SetSelection(Start, Length);
}

TPaneFont TfrmMain::PaneFontOf(TPane Pane) const {
    const TPaneEditor* pane = this->Pane(Pane);
    return pane ? pane->PaneFont() : TPaneFont{};
}

void TfrmMain::SetPaneFont(TPane Pane, const TPaneFont& Font) {
    if (TPaneEditor* pane = this->Pane(Pane)) pane->SetPaneFont(Font);
}

// Before the first showing the splitter has no final layout, so the remembered width is reported;
// after it, the width the user may have dragged.
int TfrmMain::InputPaneWidth() const { return FShown ? FSplitter->sizes().value(0) : FInputWidth; }

void TfrmMain::SetInputPaneWidth(int Width) {
    // The width can come from the settings store and is limited to 0 through 16000. Before the
    // first showing it is only remembered, and PlaceAtFirstShow applies it.
    FInputWidth = std::clamp(Width, 0, 16000);
    if (FShown)
        FSplitter->setSizes({FInputWidth, std::max(0, FSplitter->width() - FInputWidth - FSplitter->handleWidth())});
}

void TfrmMain::SetCaption(const std::string& Caption) {
    // The window system shows "[*]" as the modified mark, or as nothing; a "[*]" of the
    // caption's own is doubled to stand for itself.
    QString title = FromBytes(Caption);
    // "a[*]b" becomes "a[*][*]b", and the mark added below stands at the very end.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title + QStringLiteral("[*]"));
}

void TfrmMain::SetModifiedMark(bool Modified) {
    // Shows in the title only through the "[*]" that SetCaption puts there.
    setWindowModified(Modified);
    // The unit as it stands is the unchanged one: its next edit is a change again.
    if (!Modified) FOutput->MarkSaved();
}

TWindowBounds TfrmMain::WindowBounds() const {
    // A minimized window reports the bounds it returns to.
    if (isMinimized()) {
        // Without a valid normal geometry the present bounds are returned instead.
        const QRect normal = normalGeometry();
        if (normal.isValid()) return {normal.x(), normal.y(), normal.width(), normal.height()};
    }
    // x() and y() include the frame while width() and height() do not, just as move() and resize()
    // take them in SetWindowBounds.
    return {x(), y(), width(), height()};
}

void TfrmMain::SetWindowBounds(const TWindowBounds& Bounds) {
    // The bounds may come from the settings store. Limits keep them in a range the window system
    // can take: a stored Left of 50000 becomes 16000, a Width of 0 becomes 1.
    move(std::clamp(Bounds.Left, -16000, 16000), std::clamp(Bounds.Top, -16000, 16000));
    resize(std::clamp(Bounds.Width, 1, 16000), std::clamp(Bounds.Height, 1, 16000));
}

TWindowState TfrmMain::WindowState() const {
    // Tested first because a window minimized from the maximized state can carry both flags.
    if (isMinimized()) return TWindowState::wsMinimized;
    if (isMaximized()) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TfrmMain::SetWindowState(TWindowState State) {
    // Clears both flags and keeps the others, such as full screen. For wsNormal nothing is added,
    // and that is the normal state.
    Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (State == TWindowState::wsMaximized) states |= Qt::WindowMaximized;
    if (State == TWindowState::wsMinimized) states |= Qt::WindowMinimized;
    setWindowState(states);
}

// Also switches on the drop branch in eventFilter, which tests acceptDrops().
void TfrmMain::RegisterDropTarget() { setAcceptDrops(true); }

// close() sends a close event, so the checks in closeEvent apply here too.
void TfrmMain::CloseWindow() { close(); }

std::string TfrmMain::ToolEditText(TToolEdit Edit) const {
    const QLineEdit* edit = Edit == TToolEdit::edtCompanyName ? FCompanyName : FProgrammerName;
    return edit->text().toStdString();
}

void TfrmMain::SetToolEditText(TToolEdit Edit, const std::string& Text) {
    QLineEdit* edit = Edit == TToolEdit::edtCompanyName ? FCompanyName : FProgrammerName;
    edit->setText(FromBytes(Text));
}

void TfrmMain::SetToolButtonDown(TToolButton Button, bool Down) {
    // setChecked has no effect on an action that is not checkable, so that is set first. It emits
    // toggled and not triggered, so the button's handler is not called by this.
    QAction* action = FToolButtons.at(Button);
    action->setCheckable(true);
    action->setChecked(Down);
}

void TfrmMain::SetToolButtonEnabled(TToolButton Button, bool Enabled) { FToolButtons.at(Button)->setEnabled(Enabled); }

void TfrmMain::SetMenuItemEnabled(TMenuItem Item, bool Enabled) { FMenuItems.at(Item)->setEnabled(Enabled); }

void TfrmMain::SetMenuItemCaption(TMenuItem Item, const std::string& Caption) {
    QString caption = MenuCaption(Caption);
    // A recent file's number is its mnemonic.
    const bool recent = Item >= TMenuItem::mnuFileOpened1 && Item <= TMenuItem::mnuFileOpened5;
    // Added after MenuCaption has doubled the ampersands, or it would be doubled as well: "1
    // R&D.xsd" becomes "1 R&&D.xsd" and then "&1 R&&D.xsd".
    if (recent && !caption.isEmpty() && caption.front().isDigit()) caption.prepend(QLatin1Char('&'));
    FMenuItems.at(Item)->setText(caption);
}

void TfrmMain::SetMenuItemVisible(TMenuItem Item, bool Visible) { FMenuItems.at(Item)->setVisible(Visible); }

void TfrmMain::SetMenuItemChecked(TMenuItem Item, bool Checked) { FMenuItems.at(Item)->setChecked(Checked); }

void TfrmMain::ShowStatusWindow() {
    // Noted before the status window appears, since showing it may already move the activation.
    FActiveBeforeStatus = isActiveWindow();
    FStatus->ShowOverOwner();
}

void TfrmMain::HideStatusWindow() {
    FStatus->hide();
    // Some window systems hand the activation to the status window; give it back.
    if (FActiveBeforeStatus && !isActiveWindow()) activateWindow();
}

void TfrmMain::SetStatusText(const std::string& Text) { FStatus->SetStatus(FromBytes(Text)); }

// Runs Work on a second thread and returns when it has ended; an exception from Work comes out of
// this call. Progress is called on the window's thread while Work is running, so the two must be
// able to run side by side.
void TfrmMain::RunInWorker(const std::function<void()>& Work, TRunControl& Control,
                           const std::function<std::string()>& Progress) {
    // The destructor restores the cursor on every way out, also when the failure is thrown again
    // at the end.
    struct TBusyCursor {
        TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
        ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    QEventLoop loop;
    // Written by the worker and read here, hence atomic. failure needs no such care, because it is
    // read after join().
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QTimer tick;
    tick.setInterval(kProgressIntervalMs);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        FStatus->SetProgress(FromBytes(Progress()));
        if (done.load()) loop.quit();  // in case the worker's own word came before the loop ran
    });
    // The loop is the receiver, so the connection ends with it and no later click can reach
    // Control, which belongs to the caller.
    connect(FStatus, &TfrmStatus::CancelRequested, &loop, [&Control] { Control.Cancel(); });
    FStatus->SetProgress(FromBytes(Progress()));
    std::thread worker([&] {
        try {
            // An exception leaving a thread's function would end the program, so it is caught and
            // carried over to the waiting thread.
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the loop is told to quit, so that the condition of the while below already
        // sees it when exec() returns.
        done.store(true);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // exec() may return for another reason than the worker's end; the while then enters it again
    // until done is set.
    tick.start();
    while (!done.load()) loop.exec();
    // The worker uses loop, done and failure by reference, so it must have ended before this
    // function returns.
    worker.join();
    FStatus->SetProgress(FromBytes(Progress()));
    if (failure) std::rethrow_exception(failure);
}

// The qualified name reaches the free function; without it the method would call itself.
bool TfrmMain::FileExists(const std::string& Path) const { return velmora::FileExists(Path); }

bool TfrmMain::FolderExists(const std::string& Path) const { return velmora::FolderExists(Path); }

namespace {

// The error report shows "Cannot open file PATH" and "Cannot create file PATH" as they
// stand, without the system's cause.
template <typename Run>
auto WithReportMessage(Run&& run) {
    try {
        // Also serves callables without a result: the return type is then void, as in WriteFile.
        return run();
    } catch (const EFileError& e) {
        // Passes on the message alone; the caller sees a plain runtime_error and can no longer
        // catch it as EFileError. Other exceptions go through unchanged.
        throw std::runtime_error(e.Message());
    }
}

}  // namespace

std::string TfrmMain::ReadFile(const std::string& Path) {
    return WithReportMessage([&] { return ReadFileBytes(Path); });
}

void TfrmMain::WriteFile(const std::string& Path, const std::string& Bytes) {
    WithReportMessage([&] { WriteFileAtomically(Path, Bytes); });
}

std::vector<std::string> TfrmMain::CommandLineArguments() const { return FArguments; }

void TfrmMain::Terminate() {
    // OnTerminate can be replaced or emptied; when it is empty, nothing happens here.
    if (OnTerminate) OnTerminate();
}

}  // namespace velmora
