// Port panel and window load: the port list, the stored choice, open and close, the button states.
#include "FakeSystem.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Opens the settings the window under test uses, found by the application name. QSettings cannot
// be copied; returning it by value works because the object is built directly in the caller.
QSettings Store() {
    const QString name = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}
} // namespace

// Each case builds a WindowRig: the window on a scripted library (lib), with a clock advanced by
// hand and its message boxes captured in messages. A case scripts the ports, works the widgets,
// then checks the library calls, the monitor text or the stored settings.
class tst_portpanel : public QObject {
    Q_OBJECT
    // Device names for the scripted library: nodes of a made-up tree.
    FakeSystem tree_;

private slots:
    // Runs before each case and each data row, so a choice stored by one does not reach the next.
    // The variable is set but empty; the case on the user's ports file unsets it to have that file
    // read.
    void init() {
        QSettings store = Store();
        store.clear();
        qputenv("KRT6080E_PORTS", "");
    }

    void firstRunSelectsFirstPortAnd300() {
        WindowRig rig({1, 3});
        auto& ui = rig.w().form();
        QCOMPARE(ui.ComboPort->count(), 2);
        QCOMPARE(ui.ComboPort->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(ui.ComboPort->itemText(1), QStringLiteral("COM3"));
        QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM1"));
        // With nothing stored the rate list stands at its first entry, index 0, which is 300.
        QCOMPARE(ui.Combt->currentText(), QStringLiteral("300"));
        QCOMPARE(ui.StopBit->currentText(), QStringLiteral("1"));
        QCOMPARE(ui.Parity->currentText(), QStringLiteral("None"));
        QVERIFY(ui.ComboPort->isEnabled());
        QVERIFY(ui.cmdOpenPort->isEnabled());
        QVERIFY(!ui.cmdClosePort->isEnabled());
        QVERIFY(Inside(rig.w()).AllowMonitor);
        // The poll timer belongs to an open port: it is idle here and active after the open in the
        // next case.
        QVERIFY(!Inside(rig.w()).timerPCComm->isActive());
        QVERIFY(rig.messages.isEmpty());
        QVERIFY(!rig.lib.port(1).open && !rig.lib.port(3).open); // the listing closed what it opened
    }

    // The inner scope is the first run of the program; its window is gone before the settings are
    // read and the second window is made.
    void openedChoiceIsRestoredNextRun() {
        {
            WindowRig rig({1, 3});
            QVERIFY(rig.open(3, QStringLiteral("19200")));
            auto& ui = rig.w().form();
            QVERIFY(!ui.ComboPort->isEnabled());
            QVERIFY(!ui.cmdOpenPort->isEnabled());
            QVERIFY(ui.cmdClosePort->isEnabled());
            QVERIFY(Inside(rig.w()).timerPCComm->isActive());
        }
        // List indexes are stored, not port numbers or rates: "1" is COM3 in the list COM1, COM3,
        // and "6" below is the entry 19200.
        QCOMPARE(Store().value(QStringLiteral("Config/ComPort")).toString(), QStringLiteral("1"));
        QCOMPARE(Store().value(QStringLiteral("Config/Baudrate")).toString(), QStringLiteral("6"));
        // The same two ports again, since the stored index 1 means COM3 only in this list.
        WindowRig next({1, 3});
        QCOMPARE(next.w().form().ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(next.w().form().Combt->currentText(), QStringLiteral("19200"));
    }

    // COM12 is the only entry and so has index 0: a port number worked out from the index would
    // not be 12.
    void portNumberFollowsTheEntry() {
        WindowRig rig({12});
        rig.w().form().StopBit->setCurrentIndex(1);
        rig.w().form().Parity->setCurrentIndex(1);
        QVERIFY(rig.open(12, QStringLiteral("115200")));
        // The last number is decimal: 15 is 0x03 for 8 data bits plus 0x04 for two stop bits plus
        // 0x08 for odd parity.
        QVERIFY(rig.lib.calls.contains(QStringLiteral("ioctl 12 16 15"))); // 115200, 8 data, odd, 2 stop
    }

    void unsupportedRateStaysClosedAndSaysSo() {
        WindowRig rig({1});
        // Loading the window may open ports to list them. Those calls are dropped here, so the
        // last check sees only the attempt to open.
        rig.lib.calls.clear();
        QVERIFY(!rig.open(1, QStringLiteral("43000")));
        QVERIFY(!rig.w().form().cmdClosePort->isEnabled());
        QVERIFY(rig.w().form().cmdOpenPort->isEnabled());
        QCOMPARE(rig.messages.size(), 1);
        QVERIFY(rig.messages[0].text.contains(QStringLiteral("不支持 43000 波特率")));
        // The rate is stored although the open was refused: 43000 is entry 8 of the list.
        QCOMPARE(Store().value(QStringLiteral("Config/Baudrate")).toString(), QStringLiteral("8"));
        QVERIFY(!rig.lib.calls.contains(QStringLiteral("open 1"))); // refused before the library is called
    }

    // Each way a port fails to open, on the scripted library: whether it is listed, what its tooltip
    // and the message say (device, reason, fix), and that nothing is sent and the panel stays closed.
    void openFailureSaysWhy_data() {
        QTest::addColumn<int>("kind"); // PortProblem::Kind of the port's problem, -1 for none
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("vanishes"); // listed at load, gone when opened
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("tooltipSays");
        QTest::addColumn<QStringList>("messageSays");
        // The rows hold this path in their expected texts, so addNode() must give the same path
        // here and in the test body for the same name.
        const QString device = tree_.addNode(QStringLiteral("ttyUSB0"));
        // The command in the message is made from the problem set up in the test body: its group
        // is dialout and its user alice.
        QTest::newRow("permission") << int(PortProblem::Permission) << QString() << false << "9600"
                                    << QStringList{device, "没有读写权限", "dialout"}
                                    << QStringList{"COM1", device, "没有读写权限",
                                                   "sudo usermod -aG dialout alice", "注销并重新登录"};
        // With a known holder the message offers to stop that program; the next row has no holder
        // and gets the fuser command, which finds one.
        QTest::newRow("busy, holder found")
            << int(PortProblem::Busy) << QStringLiteral("ModemManager（进程 812）") << false << "9600"
            << QStringList{device, "ModemManager（进程 812）"}
            << QStringList{"COM1", device, "ModemManager（进程 812）", "sudo systemctl stop ModemManager"};
        QTest::newRow("busy, exclusive")
            << int(PortProblem::Busy) << QString() << false << "9600" << QStringList{device, "占用"}
            << QStringList{"COM1", device, "占用", "fuser -v " + device};
        // The port is fine when it is listed, so its tooltip needs to name only the device; the
        // reason shows up in the message at the open.
        QTest::newRow("missing when opened")
            << int(PortProblem::Missing) << QString() << true << "9600" << QStringList{device}
            << QStringList{"COM1", device, "设备不存在"};
        // Kind -1 leaves the port without a problem, so the refusal can come only from the rate.
        QTest::newRow("refused rate 56000")
            << -1 << QString() << false << "56000" << QStringList{device}
            << QStringList{"COM1", device, "不支持 56000 波特率", "其他波特率"};
    }
    void openFailureSaysWhy() {
        QFETCH(int, kind);
        QFETCH(QString, holder);
        QFETCH(bool, vanishes);
        QFETCH(QString, rate);
        QFETCH(QStringList, tooltipSays);
        QFETCH(QStringList, messageSays);
        const QString device = tree_.addNode(QStringLiteral("ttyUSB0"));
        // Must be set before the rig is made, because the window builds its port list, with the
        // device in each tooltip, while it loads.
        qputenv("KRT6080E_PORTS", QFile::encodeName("1=" + device));
        WindowRig rig({1});
        if (kind >= 0) {
            PortProblem problem;
            problem.kind = PortProblem::Kind(kind);
            problem.device = device;
            problem.owner = QStringLiteral("root");
            problem.group = QStringLiteral("dialout");
            problem.groupMayReadWrite = true;
            problem.user = QStringLiteral("alice");
            problem.holder = holder;
            // The rig has already loaded the window, so a new problem reaches the tooltip only
            // through load(). The vanishing port skips that call and keeps its entry from the
            // first listing.
            rig.lib.port(1).problem = problem;
            if (vanishes)
                rig.lib.port(1).exists = false;
            else
                rig.load();
        }
        auto& ui = rig.w().form();
        QCOMPARE(ui.ComboPort->count(), 1);
        const QString tooltip = ui.ComboPort->itemData(0, Qt::ToolTipRole).toString();
        for (const QString& piece : tooltipSays)
            QVERIFY2(tooltip.contains(piece), qPrintable(tooltip));

        ui.ComboPort->setCurrentIndex(0);
        QVERIFY(!rig.open(1, rate));
        QCOMPARE(rig.messages.size(), 1);
        // Refers into the message list and is not to be used after the click on Command8, since
        // that adds a message and may move the elements.
        const CapturedMessage& message = rig.messages[0];
        QCOMPARE(message.title, QStringLiteral("警告"));
        QCOMPARE(message.icon, QMessageBox::Warning);
        for (const QString& piece : messageSays)
            QVERIFY2(message.text.contains(piece), qPrintable(message.text));
        QVERIFY(ui.cmdOpenPort->isEnabled() && !ui.cmdClosePort->isEnabled() && ui.ComboPort->isEnabled());
        ui.Command8->click(); // a command now meets a closed port
        QCOMPARE(rig.messages.last().text, QStringLiteral("串口未打开!"));
        // The refused command must leave no trace: no byte at the library and, in the next check,
        // no "发送" (send) line in the monitor.
        QVERIFY(rig.lib.port(1).written.isEmpty());
        QVERIFY(!rig.monitor().contains(QStringLiteral("发送")));
    }

    void missingPortIsNotListed() {
        WindowRig rig({1, 2});
        PortProblem missing;
        missing.kind = PortProblem::Missing;
        // The library still has port 2, but a problem of kind Missing keeps it off the list once
        // load() builds that again.
        rig.lib.port(2).problem = missing;
        rig.load();
        QCOMPARE(rig.w().form().ComboPort->count(), 1);
        QCOMPARE(rig.w().form().ComboPort->itemText(0), QStringLiteral("COM1"));
    }

    void noPortSaysWhatWasFound() {
        QTemporaryDir dir;
        // The directory is real but no such file is made in it, so COM2 is mapped to a device that
        // does not exist.
        const QString gone = dir.filePath(QStringLiteral("ttyUSB0"));
        qputenv("KRT6080E_PORTS", QStringLiteral("2=%1").arg(gone).toLocal8Bit());
        WindowRig rig(QList<int>{});
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].title, QStringLiteral("警告"));
        // One headline, then one line for the mapped port with its number, its path and the
        // reason. Without any mapping the headline stands alone, as
        // noPortWarnsAndOpenDoesNothing() shows.
        const QStringList lines = rig.messages[0].text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("未发现串口!"));
        QVERIFY2(lines[1].contains(QStringLiteral("COM2")) && lines[1].contains(gone) &&
                     lines[1].contains(QStringLiteral("不存在")),
                 qPrintable(lines[1]));
    }

    void userPortsFileIsReadAndNeverWritten() {
        FakeSystem sys;
        const QString adapter = sys.addNode(QStringLiteral("ttyUSB0"));
        const QByteArray content =
            QStringLiteral("# pinned by hand\r\nCOM1=%1\n\nCOM2=\"/dev/x\nCOM3 %1\n").arg(adapter).toUtf8();
        QDir().mkpath(QFileInfo(UserPortsFilePath()).absolutePath());
        {
            QFile file(UserPortsFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        qunsetenv("KRT6080E_PORTS");
        WindowRig rig({1}, WindowRig::Closed, sys.roots());
        QCOMPARE(rig.messages.size(), 1);
        const QString& text = rig.messages[0].text;
        QVERIFY2(text.contains(UserPortsFilePath()) && text.contains(QStringLiteral("第 4 行")) &&
                     text.contains(QStringLiteral("第 5 行")) && !text.contains(QStringLiteral("第 2 行")),
                 qPrintable(text));
        QCOMPARE(rig.w().form().ComboPort->itemData(0, Qt::ToolTipRole).toString(), adapter);
        QVERIFY(rig.open(1));
        rig.w().form().cmdClosePort->click();
        // The window is destroyed before the file is read again, so a write during its teardown
        // would be noticed too.
        rig.window.reset();
        qputenv("KRT6080E_PORTS", "");
        QFile file(UserPortsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // The choice went to the settings as index 0, and not into the user's file.
        QCOMPARE(Store().value(QStringLiteral("Config/ComPort")).toString(), QStringLiteral("0"));
        // init() clears only the settings, so the case removes the ports file itself.
        QFile::remove(UserPortsFilePath());
    }

    // An adapter plugged in after the start: listed when the drop-down opens, the choice kept.
    void portPluggedInLaterIsListed_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("F4") << "F4";
        QTest::newRow("Alt+Down") << "Alt+Down";
    }
    void portPluggedInLaterIsListed() {
        QFETCH(QString, how);
        WindowRig rig({1, 3});
        QComboBox& list = *rig.w().form().ComboPort;
        // Chooses COM3, which is at index 1 until COM2 turns up.
        list.setCurrentIndex(1);
        rig.lib.port(2) = FakePComm::Port{};
        // The window has to be visible for the mouse and key events to open the drop-down.
        rig.w().show();
        if (how == QLatin1String("mouse"))
            QTest::mouseClick(&list, Qt::LeftButton);
        else if (how == QLatin1String("F4"))
            QTest::keyClick(&list, Qt::Key_F4);
        else
            QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
        // Closed again, so that the second click further down opens the list anew and does not
        // meet an open popup.
        list.hidePopup();
        // COM2 is sorted in between, which moves COM3 from index 1 to 2: the choice has to follow
        // the port and not the index.
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.itemText(1), QStringLiteral("COM2"));
        QCOMPARE(list.currentText(), QStringLiteral("COM3"));

        rig.lib.port(3).exists = false; // the chosen one pulled: nothing chosen
        QTest::mouseClick(&list, Qt::LeftButton);
        list.hidePopup();
        QCOMPARE(list.count(), 2);
        // The choice does not fall back to the first entry, so the user cannot open another port
        // by mistake.
        QCOMPARE(list.currentIndex(), -1);
    }

    // The open port goes away: the panel closes, the monitor says so once, nothing is logged as sent.
    void lostPortClosesThePanel_data() {
        QTest::addColumn<bool>("onWrite"); // the loss shows on a write, else on a read
        QTest::newRow("read fails") << false;
        QTest::newRow("write fails") << true;
    }
    void lostPortClosesThePanel() {
        QFETCH(bool, onWrite);
        const QString device = tree_.addNode(QStringLiteral("ttyACM0"));
        qputenv("KRT6080E_PORTS", QFile::encodeName("1=" + device));
        WindowRig rig({1});
        auto& ui = rig.w().form();
        // An open switches Command1 off, so it is enabled beforehand to let the check after the
        // loss show that it came back on.
        ui.Command1->setEnabled(true);
        QVERIFY(rig.open(1));
        // After an unplug the number may map to another adapter: the line names the one that was open.
        qputenv("KRT6080E_PORTS", QFile::encodeName("1=" + tree_.addNode(QStringLiteral("ttyUSB0"))));
        const QString logBefore = rig.monitor();
        if (onWrite) {
            // The loss is found by the command that tries to send; the other branch lets exactly
            // one poll interval pass, so the poll finds it.
            rig.lib.port(1).failWrite = true;
            ui.Command8->click();
        } else {
            rig.lib.port(1).exists = false;
            rig.clock.advance(cComm::PollInterval);
        }
        QVERIFY(!rig.lib.port(1).open);
        QVERIFY(ui.cmdOpenPort->isEnabled() && ui.ComboPort->isEnabled() && !ui.cmdClosePort->isEnabled());
        QVERIFY(ui.Command1->isEnabled());
        // Two more seconds of the clock would let a poll that still runs report again; the single
        // newline in the added text proves that one line was written.
        rig.clock.advance(2000);
        const QString added = rig.monitor().mid(logBefore.size());
        QCOMPARE(added.count(u'\n'), 1);
        QVERIFY2(added.contains(QStringLiteral("COM1")) && added.contains(device) &&
                     added.contains(QStringLiteral("已断开")) && !added.contains(QStringLiteral("ttyUSB0")),
                 qPrintable(added));
        // The loss is told in the monitor only, not in a message box.
        QVERIFY(rig.messages.isEmpty());

        // A fresh Port drops the scripted faults, both exists = false and failWrite, so the same
        // window can open the port and send again.
        rig.lib.port(1) = FakePComm::Port{}; // plugged in again
        QVERIFY(rig.open(1));
        QCOMPARE(rig.click(QStringLiteral("Command8")).size(), 1);
        QVERIFY(rig.monitor().contains(QStringLiteral("发送")));
    }

    // A port lost while another program has the device open: that program is named as a reader that
    // took the bytes. The program serving a pseudo-terminal (it holds a master too) is not one.
    void lostToAnotherReaderNamesIt_data() {
        QTest::addColumn<bool>("reader");
        QTest::newRow("only its server holds it") << false;
        QTest::newRow("cat reads it too") << true;
    }
    void lostToAnotherReaderNamesIt() {
        QFETCH(bool, reader);
        FakeSystem sys;
        // A pseudo-terminal node in a made-up tree; sys.roots() below makes the window look for
        // devices and processes there and not on the real machine.
        const QString device = sys.addNode(QStringLiteral("pts/7"));
        sys.addProcess(4242, QStringLiteral("krt6080e-sim"), device);
        // The link stands for file descriptor 6 of process 4242, open on the pseudo-terminal
        // master. That marks the process as the one serving the device, whereas cat holds only the
        // device itself.
        QVERIFY(QFile::link(QStringLiteral("/dev/ptmx"), sys.path(QStringLiteral("proc/4242/fd/6"))));
        if (reader) sys.addProcess(77, QStringLiteral("cat"), device);
        qputenv("KRT6080E_PORTS", QFile::encodeName("1=" + device));
        WindowRig rig({1}, WindowRig::Closed, sys.roots());
        QVERIFY(rig.open(1));
        const QString logBefore = rig.monitor();
        // Both rows lose the port in the same way; only the processes that hold the device decide
        // which text is shown.
        rig.lib.port(1).exists = false; // the library's report of a lost device
        rig.clock.advance(cComm::PollInterval);
        QVERIFY(rig.w().form().cmdOpenPort->isEnabled());
        const QString added = rig.monitor().mid(logBefore.size());
        QVERIFY2(added.contains(device), qPrintable(added));
        // With cat present the line must name it with its process number. Without it the line says
        // the port was disconnected ("已断开") and must not blame the simulator.
        if (reader)
            QVERIFY2(added.contains(QStringLiteral("cat（进程 77） 同时在读这个串口")), qPrintable(added));
        else
            QVERIFY2(added.contains(QStringLiteral("已断开")) &&
                         !added.contains(QStringLiteral("krt6080e-sim")),
                     qPrintable(added));
    }

    void noPortWarnsAndOpenDoesNothing() {
        WindowRig rig(QList<int>{});
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("未发现串口!"));
        QCOMPARE(rig.messages[0].title, QStringLiteral("警告"));
        // An empty list is shown with the information icon; a failed open uses the warning icon
        // under the same title.
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
        QCOMPARE(rig.w().form().ComboPort->count(), 0);
        // With no entry chosen the click must not reach the library at all, so the number of calls
        // stays the same, and no choice is stored.
        const qsizetype calls = rig.lib.calls.size();
        rig.w().form().cmdOpenPort->click();
        QCOMPARE(rig.lib.calls.size(), calls);
        QVERIFY(!Store().contains(QStringLiteral("Config/ComPort")));
    }

    void storedGarbageOpensAsUsual_data() {
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<QString>("baudrate");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("rateIndex");
        // A stored value that cannot be used leaves no port chosen (-1) but sets the rate to its
        // first entry (0). This differs from an empty store, where the first port is chosen.
        QTest::newRow("letters") << "abc"
                                 << "x9" << -1 << 0;
        // Both values lie just past the end: two ports have the indexes 0 and 1, and the "valid"
        // row shows that 11 is still accepted as a rate.
        QTest::newRow("outside the lists") << "2"
                                           << "12" << -1 << 0;
        QTest::newRow("negative") << "-1"
                                  << "-3" << -1 << 0;
        QTest::newRow("valid") << "1"
                               << "11" << 1 << 11;
    }
    void storedGarbageOpensAsUsual() {
        QFETCH(QString, comPort);
        QFETCH(QString, baudrate);
        QFETCH(int, portIndex);
        QFETCH(int, rateIndex);
        {
            // The scope ends the QSettings object, which writes the values out before the window
            // loads them.
            QSettings store = Store();
            store.setValue(QStringLiteral("Config/ComPort"), comPort);
            store.setValue(QStringLiteral("Config/Baudrate"), baudrate);
        }
        WindowRig rig({1, 3});
        QCOMPARE(rig.w().form().ComboPort->currentIndex(), portIndex);
        QCOMPARE(rig.w().form().Combt->currentIndex(), rateIndex);
        QVERIFY(rig.messages.isEmpty());
    }

    // The line lists stay enabled while the port is open; a change reaches the line at the next open.
    void lineListChangeWaitsForTheNextOpen_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("mode");
        // Each row changes one setting. The mode starts at 0x03; even parity adds 0x18 and gives
        // 0x1B, two stop bits add 0x04 and give 0x07. Only the rate row changes the baud code,
        // from 12 to 13.
        QTest::newRow("parity even") << "Parity" << 2 << 12 << 0x1B;
        QTest::newRow("two stop bits") << "StopBit" << 1 << 12 << 0x07;
        QTest::newRow("rate 19200") << "Combt" << 6 << 13 << 0x03;
    }
    void lineListChangeWaitsForTheNextOpen() {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, baudCode);
        QFETCH(int, mode);
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        // The values of the first open, to be found unchanged after the list is changed while the
        // port is open.
        QCOMPARE(rig.lib.port(1).baudCode, 12);
        QCOMPARE(rig.lib.port(1).mode, 0x03);
        auto& ui = rig.w().form();
        // ComboPort is left out because it is locked while a port is open; it joins the loop after
        // the close.
        for (QComboBox* line : {ui.Combt, ui.StopBit, ui.Parity})
            QVERIFY2(line->isEnabled(), qPrintable(line->objectName()));
        // The row gives the object name of a combo box in the form; findChild() returns null for
        // any other name.
        rig.w().findChild<QComboBox*>(list)->setCurrentIndex(index);
        QCOMPARE(rig.lib.port(1).baudCode, 12);
        QCOMPARE(rig.lib.port(1).mode, 0x03);
        ui.cmdClosePort->click();
        QVERIFY(!rig.lib.port(1).open);
        for (QComboBox* line : {ui.ComboPort, ui.Combt, ui.StopBit, ui.Parity})
            QVERIFY2(line->isEnabled(), qPrintable(line->objectName()));
        // Nothing else is touched between the close and this open, so the new line values can come
        // only from the changed list.
        ui.cmdOpenPort->click();
        QVERIFY(rig.lib.port(1).open);
        QCOMPARE(rig.lib.port(1).baudCode, baudCode);
        QCOMPARE(rig.lib.port(1).mode, mode);
    }

    void searchButtonFollowsTheOpenPort() {
        WindowRig rig({1});
        // Enabled by hand, so that its going off below can be put down to the open.
        rig.w().form().Command1->setEnabled(true);
        QVERIFY(rig.open(1));
        QVERIFY(!rig.w().form().Command1->isEnabled());
        rig.w().form().cmdClosePort->click();
        QVERIFY(rig.w().form().Command1->isEnabled());
    }

    void clearLeavesOneSpace() {
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        rig.w().form().Command23->click();
        // The cleared monitor holds one space, not an empty text, and the next line is added
        // behind it; hence the space before "发送" below.
        QCOMPARE(rig.monitor(), QStringLiteral(" "));
        // The command is given without its checksum. The 04 02 in the monitor is the Modbus CRC-16
        // of the six bytes, 0x0204, low byte first.
        rig.w().SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(rig.monitor(), QStringLiteral(" 发送: \n01 03 00 28 00 01 04 02\n"));
    }

    // A stray quote hides everything after it from Qt's reader: the user is told once, the window
    // starts from the defaults, and the file is never written while the run lasts.
    void brokenSettingsFileIsLeftAlone() {
        const QString path = Store().fileName();
        const QByteArray content = "[Config]\nComPort=1\nBaudrate=\"6\n\n[Ports]\nCOM5=/made-up/ttyUSB0\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        {
            WindowRig rig({1, 3});
            QCOMPARE(rig.messages.size(), 1);
            const QString& text = rig.messages[0].text;
            QVERIFY2(text.contains(QDir::toNativeSeparators(path)) &&
                         text.contains(QStringLiteral("第 3 行")),
                     qPrintable(text));
            QCOMPARE(rig.w().form().ComboPort->currentText(), QStringLiteral("COM1"));
            QCOMPARE(rig.w().form().Combt->currentText(), QStringLiteral("300"));
            // An open normally stores the port and the rate, as openedChoiceIsRestoredNextRun()
            // shows; here that must not reach the file.
            QVERIFY(rig.open(3, QStringLiteral("19200")));
            rig.w().monitor().setShowTimes(true);
        }
        // Read only after the rig is gone, so writes at the end of a run are covered as well. The
        // comparison is byte for byte.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void entriesNameTheirDevice() {
        // The case creates neither path. The tooltips must show them exactly as given, without
        // following a link to its target.
        qputenv("KRT6080E_PORTS", "1=/dev/pts/77,3=/tmp/sim-link");
        WindowRig rig({1, 3});
        QCOMPARE(rig.w().form().ComboPort->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("/dev/pts/77"));
        QCOMPARE(rig.w().form().ComboPort->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("/tmp/sim-link"));
    }

    // Torn down with the port open and its poll running: nothing touches what is already gone.
    void unloadClosesThePort() {
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        // Destroys only the window: the library, which must see the port closed, and the clock
        // live on in the rig.
        rig.window.reset();
        QVERIFY(!rig.lib.port(1).open);
        // Moves the clock on after the teardown; a poll still registered there would now call into
        // the destroyed window.
        rig.clock.advance(100);
    }
};

// The cases use real widgets, so this main makes a QApplication, which needs a Qt platform plugin
// to start.
QTEST_MAIN(tst_portpanel)
#include "tst_portpanel.moc"
