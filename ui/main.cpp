// velmora: the desktop program. Started with an existing schema file and a unit file
// still to be written, it converts without asking and ends.
#include <QApplication>

#include <string>
#include <vector>

#include "ui/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(velmora::TMainLogic::ApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The toolkit has taken its own options out of argv by now.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    velmora::TfrmMain frmMain(std::move(arguments));
    frmMain.show();
    return app.exec();
}
