// The window with a large schema: how long F9 takes until the unit is shown, how long the
// window's thread goes without handling events meanwhile (no repaint can happen in such
// a gap), and the processor time of one keystroke in the large unit pane afterwards.
//   bench_window [MEGABYTES]   (default 20; run with QT_QPA_PLATFORM=offscreen or a display)
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "generator/UnitAssembly.h"
#include "SyntheticSchema.h"
#include "reader/XmlSchema.h"
#include "ui/MainWindow.h"
#include "ui/PaneEditor.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The longest time between two ticks of a fast timer while Run runs: how long the
// window's thread handled no events.
template <typename TRun>
double LongestGap(TRun&& Run) {
    TClock::time_point last = TClock::now();
    TClock::duration longest{};
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const TClock::time_point now = TClock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    last = TClock::now();
    Run();
    longest = std::max(longest, TClock::now() - last);
    return Seconds(longest);
}

void Key(QWidget* Target, int Key, const QString& Text) {
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &press);
    QApplication::sendEvent(Target, &release);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const std::string schema = velmora::bench::SyntheticSchema(megabytes << 20);

    velmora::TfrmMain w({});
    w.show();
    QCoreApplication::processEvents();
    w.memInput()->SetBytes(schema);
    w.Logic().UnitUnchanged = true;

    // The conversion as the window used to run it: everything on the window's thread.
    const TClock::time_point syncStart = TClock::now();
    const double syncGap = LongestGap([&] {
        velmora::TXmlSchema direct;
        direct.LoadNodes(w.memInput()->Bytes(), "");
        w.memOutput()->SetBytes(velmora::NormalizeLineBreaks(velmora::GenerateUnit(direct.MainSchema(), "", "", "")));
        QCoreApplication::processEvents();
    });
    const double syncTotal = Seconds(TClock::now() - syncStart);
    w.memOutput()->ClearQuietly();
    w.Logic().UnitUnchanged = true;

    // F9 as the window runs it now.
    const TClock::time_point start = TClock::now();
    const double gap = LongestGap([&] {
        w.findChild<QAction*>("mnuGenerateDelphiUnit")->trigger();
        QCoreApplication::processEvents();
    });
    const double total = Seconds(TClock::now() - start);
    const std::size_t unitBytes = w.memOutput()->ByteLength();

    // Keystrokes in the middle of the unit.
    velmora::TPaneEditor* pane = w.memOutput();
    pane->setFocus();
    pane->SetSelection(unitBytes / 2, 0);
    QCoreApplication::processEvents();
    constexpr int kKeys = 20;
    std::vector<double> spent;
    for (int i = 0; i < kKeys; ++i) {
        const double before = ThreadCpuSeconds();
        Key(pane, Qt::Key_X, QStringLiteral("x"));
        pane->repaint();
        spent.push_back(ThreadCpuSeconds() - before);
    }
    // The first key moves the editor's gap to the caret and styles the text up to it.
    const double first = spent.front();
    if (std::getenv("BENCH_WINDOW_EACH"))
        for (const double t : spent) std::printf("%.1f ", t * 1000);
    std::vector<double> rest(spent.begin() + 1, spent.end());
    std::sort(rest.begin(), rest.end());

    std::printf("schema %zu MB (%zu bytes), unit %zu bytes\n", megabytes, schema.size(), unitBytes);
    std::printf("on the window's thread: %.2f s in all, longest gap %.2f s\n", syncTotal, syncGap);
    std::printf("F9 with the worker:     %.2f s in all, longest gap %.3f s\n", total, gap);
    if (!rest.empty())
        std::printf("keystroke in the unit:  first %.1f ms, then median %.1f ms, at most %.1f ms processor time (%d keys)\n",
                    first * 1000, rest[rest.size() / 2] * 1000, rest.back() * 1000, kKeys);
    return 0;
}
