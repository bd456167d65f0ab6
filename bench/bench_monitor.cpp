// Monitor growth: lines appended to txtMonitor as the cycle logs them, each followed by the event
// loop's turn that repaints the box, as in the running program. The time of a batch of 1,000 appends
// when the box holds 1,000 lines and when it holds 100,000, and their ratio; three rounds, medians.
#include "BenchReport.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

const QString Lines[] = {
    QStringLiteral("发送: "),
    QStringLiteral("01 03 00 28 00 08 C4 04"),
    QStringLiteral("接收: "),
    QStringLiteral("01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 5C 7E"),
};

int LineCount(const frmMain& w) {
    return w.form().txtMonitor->document()->blockCount() - 1; // the last block is the empty line after CR LF
}

void FillTo(frmMain& w, int lines) {
    for (int i = LineCount(w); i < lines; ++i)
        w.AppendMonitor(Lines[i % 4]);
    QCoreApplication::processEvents();
}

double BatchMs(frmMain& w) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i) {
        w.AppendMonitor(Lines[i % 4]);
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    WindowRig rig;
    frmMain& w = rig.w();
    w.show();
    QCoreApplication::processEvents();

    QList<double> small, large;
    for (int round = 0; round < 3; ++round) {
        Inside(w).Command23_Click(); // "CLR"
        FillTo(w, 1000);
        small << BatchMs(w);
        FillTo(w, 100000);
        const int held = LineCount(w);
        large << BatchMs(w);
        if (held < 100000) {
            bench::Note(QStringLiteral("the box held %1 lines, not 100,000").arg(held));
            return 1;
        }
    }

    bench::Note(QStringLiteral("txtMonitor, 1,000 appends each repainted, median of 3 rounds"));
    bench::Figure(QStringLiteral("monitor.batch_at_1000_lines"), bench::Median(small), "ms");
    bench::Figure(QStringLiteral("monitor.batch_at_100000_lines"), bench::Median(large), "ms");
    bench::Goal(QStringLiteral("monitor.ratio_100000_to_1000"), bench::Median(large) / bench::Median(small),
                2, "x", 2);
    return 0;
}
