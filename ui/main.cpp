// velmora: the desktop program. With one schema file it opens that schema; with an
// existing schema file and a unit file still to be written, it converts without asking
// and ends.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/MainWindow.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora [SCHEMA.xsd]\n"
    "       velmora SCHEMA.xsd NEW-UNIT.pas\n"
    "\n"
    "Opens the window: the XML Schema on the left, its Delphi unit on the right. With a\n"
    "schema file it opens that schema (and converts it when Auto Generate is on). With a\n"
    "schema file and a unit file that does not exist yet, in an existing folder, it\n"
    "converts the schema, writes the unit and ends. For work without a display use\n"
    "velmora-cli.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Asked before the toolkit starts: these need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(velmora::TMainLogic::ApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The toolkit has taken its own options out of argv by now; "--" ends the options.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        if (!(i == 1 && std::strcmp(argv[i], "--") == 0)) arguments.emplace_back(argv[i]);
    velmora::TfrmMain frmMain(std::move(arguments));
    frmMain.show();
    return app.exec();
}
