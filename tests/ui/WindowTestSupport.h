// The real window on Qt's offscreen platform: one application for the test program, and
// a window whose message boxes are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "ui/MainWindow.h"

namespace velmora::test {

// Creates the application when the tests run (not when they are only listed).
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "velmora_window_tests";
        static char* argv[] = {name, nullptr};
        App = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { App.reset(); }
    std::unique_ptr<QApplication> App;
};

// The window with message boxes answered from a script and recorded.
class TTestWindow : public TfrmMain {
public:
    explicit TTestWindow(std::vector<std::string> Arguments = {}) : TfrmMain(std::move(Arguments)) {
        OnTerminate = [this] { Terminated = true; };
    }
    TModalResult MessageBox(const std::string& Caption, const std::string& Text, TMsgIcon Icon,
                            TMsgButtons Buttons) override {
        Messages.push_back({Caption, Text, Icon, Buttons});
        if (Buttons == TMsgButtons::OK) return TModalResult::OK;
        if (Answers.empty()) return TModalResult::Cancel;
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::deque<TModalResult> Answers;   // for YesNoCancel boxes; Cancel once they run out
    // Shows the window, makes it the active one and lets its first showing run.
    void ShowActive() {
        show();
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        QCoreApplication::processEvents();
    }
    // A shortcut as the user presses it: to the active window.
    void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        activateWindow();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        EXPECT_EQ(QApplication::activeWindow(), this);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        QTest::keyClick(target, static_cast<Qt::Key>(Key), Modifiers);
    }
    std::vector<TShownMessage> Messages;
    bool Terminated = false;
};

inline void WriteTextFile(const std::filesystem::path& Path, const std::string& Text) {
    std::ofstream out(Path, std::ios::binary);
    out << Text;
}

inline std::string ReadTextFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small schema with a complex type, as a user would open it (LF line breaks).
inline const char* kOrderSchema =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:complexType name=\"Order\">\n"
    "    <xs:sequence>\n"
    "      <xs:element name=\"Id\" type=\"xs:int\"/>\n"
    "      <xs:element name=\"Customer\" type=\"xs:string\"/>\n"
    "    </xs:sequence>\n"
    "  </xs:complexType>\n"
    "  <xs:element name=\"Order\" type=\"Order\"/>\n"
    "</xs:schema>\n";

}  // namespace velmora::test
