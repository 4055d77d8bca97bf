// Takes the picture of the window for the documentation: opens a schema, converts it
// and saves the window as a PNG.
//   velmora_screenshot SCHEMA.xsd OUT.png   (run under a display, e.g. xvfb-run -a)
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "ui/MainWindow.h"
#include "ui/PaneEditor.h"
#include "reader/FileIO.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_screenshot SCHEMA.xsd OUT.png\n");
        return 2;
    }
    velmora::TfrmMain w({});
    w.SetToolEditText(velmora::TToolEdit::edtProgrammerName, "Ann Example");
    w.SetToolEditText(velmora::TToolEdit::edtCompanyName, "Example Ltd");
    w.show();
    QCoreApplication::processEvents();
    const std::string schema = argv[1];
    bool ok = w.Logic().HandleEvent([&] {
        w.Logic().OpenSchemaFile(schema, std::string(velmora::FileNamePart(schema)));
        w.Logic().tbtGenerateClick();
    });
    QCoreApplication::processEvents();
    if (!ok || !w.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) return 1;
    return 0;
}
