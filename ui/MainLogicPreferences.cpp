// frmMain: window placement, settings, recent files and font kept in the settings store
// of the current user.
#include <algorithm>
#include <string>

#include "settings/BriskRegistry.h"
#include "ui/MainLogic.h"

namespace velmora {

namespace {

// First argument of every registry call in this file, so what is saved under a section and name is
// looked for in the same place at the next load.
constexpr bool kCurrentUser = true;

}  // namespace

// The recent files are read before UpdateRecentMenu runs, so that it finds the stored names in
// OpenedFiles.
void TMainLogic::LoadPreferences() {
    LoadWindowPlacement();
    LoadSettings();
    LoadRecentFiles();
    UpdateRecentMenu();
    LoadFont();
}

// The recent files and the font are left out here; SaveFont writes the font on its own, from the
// value handed to it.
void TMainLogic::SavePreferences() {
    SaveWindowPlacement();
    SaveSettings();
}

void TMainLogic::LoadWindowPlacement() {
    const TBriskRegistry registry;
    // Takes the window's present bounds, replaces one field and sets them again. The present value
    // is handed over as the fallback, so a missing entry leaves that bound as it was.
    const auto readBound = [&](const char* Name, int TWindowBounds::*Field) {
        TWindowBounds bounds = W.WindowBounds();
        bounds.*Field = registry.ReadInteger(kCurrentUser, "Window", Name, bounds.*Field);
        W.SetWindowBounds(bounds);
    };
    readBound("Left", &TWindowBounds::Left);
    readBound("Top", &TWindowBounds::Top);
    readBound("Width", &TWindowBounds::Width);
    readBound("Height", &TWindowBounds::Height);
    W.SetInputPaneWidth(registry.ReadInteger(kCurrentUser, "Layout", "Width", W.InputPaneWidth()));
    // Applied after the bounds, which belong to the window in its normal state. An empty or other
    // text leaves the state alone.
    const std::string state = registry.ReadString(kCurrentUser, "Window", "WindowsState", "");
    if (state == "wsMaximized")
        W.SetWindowState(TWindowState::wsMaximized);
    else if (state == "wsNormal")
        W.SetWindowState(TWindowState::wsNormal);
}

void TMainLogic::LoadSettings() {
    const TBriskRegistry registry;
    W.SetToolEditText(TToolEdit::edtProgrammerName, registry.ReadString(kCurrentUser, "Settings", "ProgrammerName", ""));
    W.SetToolEditText(TToolEdit::edtCompanyName, registry.ReadString(kCurrentUser, "Settings", "CompanyName", ""));
    AutoGenerate = registry.ReadBool(kCurrentUser, "Settings", "Auto Generate", false);
    FamilyUnit = registry.ReadBool(kCurrentUser, "Settings", "Family Unit", false);
    CatalogFiles.clear();
    const std::string catalogs = registry.ReadString(kCurrentUser, "Settings", "XML Catalogs", "");
    // Splits at line feeds and skips empty pieces. For "a\n\nb" the first round takes "a", the
    // second finds end equal to at and adds nothing, the third gets npos, cut down to the size 4,
    // and takes "b"; at is then 5 and the loop ends.
    for (std::size_t at = 0; at < catalogs.size();) {
        const std::size_t end = std::min(catalogs.find('\n', at), catalogs.size());
        if (end > at) CatalogFiles.push_back(catalogs.substr(at, end - at));
        at = end + 1;
    }
    LastSavedFile = registry.ReadString(kCurrentUser, "Settings", "LastSavedFile", "");
}

void TMainLogic::LoadRecentFiles() {
    const TBriskRegistry registry;
    // Slots count from 0, stored names from 1: OpenedFiles[0] comes from OpenedFile1.
    for (std::size_t n = 0; n < RecentCount; ++n)
        OpenedFiles[n] = registry.ReadString(kCurrentUser, "Settings", "OpenedFile" + std::to_string(n + 1), "");
}

void TMainLogic::LoadFont() {
    const TBriskRegistry registry;
    TPaneFont font = W.PaneFontOf(TPane::Input);
    const auto apply = [&] { W.SetPaneFont(TPane::Input, font); };
    font.Color = ParseColorText(registry.ReadString(kCurrentUser, "Font", "Color", std::to_string(font.Color)));
    apply();
    font.Height = registry.ReadInteger(kCurrentUser, "Font", "Height", font.Height);
    apply();
    font.Name = registry.ReadString(kCurrentUser, "Font", "Name", font.Name);
    apply();
    font.PixelsPerInch = registry.ReadInteger(kCurrentUser, "Font", "PixelsPerInch", font.PixelsPerInch);
    apply();
    // The fallback is computed from the font as loaded so far, so this step has to follow Height
    // and PixelsPerInch.
    font.SetSize(registry.ReadInteger(kCurrentUser, "Font", "Size", font.Size()));
    apply();
    font.Style = ParseFontStyle(registry.ReadString(kCurrentUser, "Font", "Style", FontStyleText(font.Style)));
    apply();
    W.SetPaneFont(TPane::Output, W.PaneFontOf(TPane::Input));
}

void TMainLogic::SaveWindowPlacement() {
    const TBriskRegistry registry;
    const TWindowState state = W.WindowState();
    // The bounds of a maximized window are not its normal ones; skipping them keeps those of an
    // earlier save in the store.
    if (state != TWindowState::wsMaximized) {
        const TWindowBounds bounds = W.WindowBounds();
        registry.WriteInteger(kCurrentUser, "Window", "Left", bounds.Left);
        registry.WriteInteger(kCurrentUser, "Window", "Top", bounds.Top);
        registry.WriteInteger(kCurrentUser, "Window", "Width", bounds.Width);
        registry.WriteInteger(kCurrentUser, "Window", "Height", bounds.Height);
    }
    registry.WriteInteger(kCurrentUser, "Layout", "Width", W.InputPaneWidth());
    // A minimized state is not written, so the store keeps the last maximized or normal one.
    if (state == TWindowState::wsMaximized)
        registry.WriteString(kCurrentUser, "Window", "WindowsState", "wsMaximized");
    else if (state == TWindowState::wsNormal)
        registry.WriteString(kCurrentUser, "Window", "WindowsState", "wsNormal");
}

void TMainLogic::SaveSettings() {
    const TBriskRegistry registry;
    registry.WriteString(kCurrentUser, "Settings", "ProgrammerName", W.ToolEditText(TToolEdit::edtProgrammerName));
    registry.WriteString(kCurrentUser, "Settings", "CompanyName", W.ToolEditText(TToolEdit::edtCompanyName));
    registry.WriteBool(kCurrentUser, "Settings", "Auto Generate", AutoGenerate);
    registry.WriteBool(kCurrentUser, "Settings", "Family Unit", FamilyUnit);
    std::string catalogs;
    // The line feed goes in only once there is text before it, so none stands at the end;
    // LoadSettings splits at the same character.
    for (const std::string& file : CatalogFiles) catalogs += (catalogs.empty() ? "" : "\n") + file;
    registry.WriteString(kCurrentUser, "Settings", "XML Catalogs", catalogs);
    registry.WriteString(kCurrentUser, "Settings", "LastSavedFile", LastSavedFile);
}

void TMainLogic::SaveFont(const TPaneFont& Font) {
    const TBriskRegistry registry;
    registry.WriteString(kCurrentUser, "Font", "Color", std::to_string(Font.Color));
    registry.WriteInteger(kCurrentUser, "Font", "Height", Font.Height);
    registry.WriteString(kCurrentUser, "Font", "Name", Font.Name);
    registry.WriteInteger(kCurrentUser, "Font", "PixelsPerInch", Font.PixelsPerInch);
    registry.WriteInteger(kCurrentUser, "Font", "Size", Font.Size());
    registry.WriteString(kCurrentUser, "Font", "Style", FontStyleText(Font.Style));
}

}  // namespace velmora
