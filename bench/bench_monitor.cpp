// The monitor over a long session, each line followed by the event loop's turn that repaints the box,
// as in the running program:
// - growth: a batch of 1,000 appends when the box holds 1,000 lines and when it is full;
// - memory: the resident size after 1,000,000 lines against the empty window, in the same process,
//   against the same for Qt's own capped box (a QPlainTextEdit with a maximum block count of the
//   monitor's cap, fed the same lines in a process of its own);
// - CLR when the box is full (its content set to one space), against the same done to Qt's box
//   holding as many lines;
// - the session file: one line's cost on a box that writes it against one that does not.
#include "BenchReport.h"
#include "ProcessStats.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui/main/MonitorBox.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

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

template <typename Append> double BatchMs(Append append, bool repaint = true) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i) {
        append(Lines[i % 4]);
        if (repaint) QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double ResidentMb() {
    const qint64 kb = bench::StatusKb(QCoreApplication::applicationPid(), "VmRSS");
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

// Qt's own box, shaped like the window's monitor and capped at as many lines.
void ShapeLikeMonitor(QPlainTextEdit& box, const frmMain& w) {
    box.setFont(w.form().txtMonitor->font());
    box.resize(w.form().txtMonitor->size());
    box.setReadOnly(true);
    box.setUndoRedoEnabled(false);
    box.setMaximumBlockCount(MonitorBox::MaxLines);
    box.show();
}

// Child mode: the resident growth of Qt's capped box over 1,000,000 lines, beside a window as the
// parent has one, printed in MB on standard output.
int ReferenceGrowth() {
    WindowRig rig;
    frmMain& w = rig.w();
    w.show();
    QPlainTextEdit box;
    ShapeLikeMonitor(box, w);
    QCoreApplication::processEvents();
    const double emptyMb = ResidentMb();
    for (int i = 0; i < 1000000; ++i) {
        box.appendPlainText(Lines[i % 4]);
        if (i % 100 == 99) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::printf("%f\n", ResidentMb() - emptyMb);
    return 0;
}

double ReferenceGrowthMb() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reference-growth")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) return -1;
    bool ok = false;
    const double mb = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? mb : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    if (app.arguments().contains(QStringLiteral("--reference-growth"))) return ReferenceGrowth();
    WindowRig rig;
    frmMain& w = rig.w();
    w.show();
    QCoreApplication::processEvents();
    const auto appendToWindow = [&w](const QString& line) { w.AppendMonitor(line); };

    // Memory first, on the fresh window: 1,000,000 lines, repainted every 100 lines.
    const double emptyMb = ResidentMb();
    for (int i = 0; i < 1000000; ++i) {
        w.AppendMonitor(Lines[i % 4]);
        if (i % 100 == 99) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double fullMb = ResidentMb();
    const int heldAfterMillion = LineCount(w);

    const double referenceGrowthMb = ReferenceGrowthMb();
    if (referenceGrowthMb < 0) {
        bench::Note(QStringLiteral("the reference box's run failed"));
        return 1;
    }

    QPlainTextEdit referenceBox;
    ShapeLikeMonitor(referenceBox, w);
    QList<double> small, large, clear, referenceClear;
    QList<double> clearRatios;
    for (int round = 0; round < 7; ++round) {
        Inside(w).Command23_Click(); // "CLR"
        FillTo(w, 1000);
        small << BatchMs(appendToWindow);
        FillTo(w, MonitorBox::MaxLines);
        const int held = LineCount(w);
        large << BatchMs(appendToWindow);
        if (held < MonitorBox::MaxLines) {
            bench::Note(QStringLiteral("the box held %1 lines, not %2").arg(held).arg(MonitorBox::MaxLines));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        Inside(w).Command23_Click();
        QCoreApplication::processEvents();
        clear << double(timer.nsecsElapsed()) / 1e6;

        for (int i = referenceBox.blockCount(); i < MonitorBox::MaxLines; ++i)
            referenceBox.appendPlainText(Lines[i % 4]);
        QCoreApplication::processEvents();
        timer.start();
        referenceBox.setPlainText(QStringLiteral(" "));
        QCoreApplication::processEvents();
        referenceClear << double(timer.nsecsElapsed()) / 1e6;
        clearRatios << clear.back() / referenceClear.back();
    }

    // Two boxes shaped like the window's, one writing a session file; batches taken in turn.
    QTemporaryDir dir;
    QPlainTextEdit boxOn, boxOff;
    for (QPlainTextEdit* box : {&boxOn, &boxOff}) {
        box->setFont(w.form().txtMonitor->font());
        box->resize(w.form().txtMonitor->size());
        box->setReadOnly(true);
        box->show();
    }
    MonitorBox withFile(&boxOn, MonitorEnv{.logFolder = dir.path()});
    MonitorBox withoutFile(&boxOff, MonitorEnv{.sessionFile = false});
    if (!withFile.sessionLog().isOpen()) {
        bench::Note(QStringLiteral("the session file did not open in %1").arg(dir.path()));
        return 1;
    }
    QList<double> on, off, onBare, offBare;
    const auto toOn = [&](const QString& line) { withFile.append(line); };
    const auto toOff = [&](const QString& line) { withoutFile.append(line); };
    for (int round = 0; round < 7; ++round) {
        on << BatchMs(toOn);
        off << BatchMs(toOff);
        onBare << BatchMs(toOn, false);
        offBare << BatchMs(toOff, false);
    }

    bench::Note(
        QStringLiteral("txtMonitor, 1,000 appends each repainted, median of 7 rounds; full is %1 lines")
            .arg(MonitorBox::MaxLines));
    bench::Figure(QStringLiteral("monitor.batch_at_1000_lines"), bench::Median(small), "ms");
    bench::Figure(QStringLiteral("monitor.batch_at_full_box"), bench::Median(large), "ms");
    bench::Goal(QStringLiteral("monitor.ratio_full_to_1000"), bench::Median(large) / bench::Median(small), 2,
                "x", 2);
    bench::Note(QStringLiteral("1,000,000 lines logged: the box holds %1").arg(heldAfterMillion));
    bench::Figure(QStringLiteral("monitor.resident_empty_window"), emptyMb, "MB");
    bench::Figure(QStringLiteral("monitor.resident_growth_1000000_lines"), fullMb - emptyMb, "MB");
    bench::Figure(QStringLiteral("reference.capped_box.resident_growth_1000000_lines"), referenceGrowthMb,
                  "MB");
    // The monitor keeps each line's time as well as its text: a quarter more than Qt's box at most.
    bench::RatioGoal(QStringLiteral("monitor.resident_growth_vs_capped_box"),
                     (fullMb - emptyMb) / referenceGrowthMb, 1.25,
                     QStringLiteral("of Qt's capped box's growth"));
    bench::Figure(QStringLiteral("monitor.clr_at_cap"), bench::Median(clear), "ms", 2);
    bench::Figure(QStringLiteral("reference.capped_box.set_to_one_space_at_cap"),
                  bench::Median(referenceClear), "ms", 2);
    // The same operation: what the monitor adds to it (its hooks on the box), a quarter at most.
    bench::RepeatedRatioGoal(QStringLiteral("monitor.clr_at_cap_vs_capped_box"), clearRatios, 1.25,
                             QStringLiteral("of Qt's box set to one space from as many lines"));
    bench::Note(
        QStringLiteral("one line with the session file against without, median of 7 batches of 1,000"));
    bench::Figure(QStringLiteral("monitor.line_with_file"), bench::Median(on), "us", 1);
    bench::Figure(QStringLiteral("monitor.line_without_file"), bench::Median(off), "us", 1);
    bench::Goal(QStringLiteral("monitor.file_ratio_repainted"), bench::Median(on) / bench::Median(off), 2,
                "x", 2);
    bench::Figure(QStringLiteral("monitor.line_with_file_unpainted"), bench::Median(onBare), "us", 1);
    bench::Figure(QStringLiteral("monitor.line_without_file_unpainted"), bench::Median(offBare), "us", 1);
    bench::Goal(QStringLiteral("monitor.file_ratio_unpainted"),
                bench::Median(onBare) / bench::Median(offBare), 2, "x", 2);
    return 0;
}
