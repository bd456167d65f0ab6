// The port and baud-rate scanner on the scripted serial library, with the port object's poll timer
// and the scanner's timer on one driven clock.
#include "FakePComm.h"
#include "VirtualClock.h"
#include "search/cAutoComm.h"
#include "serial/cComm.h"

#include <QtTest>

namespace {

// The main window's probe: 00 03 00 00 00 05 and its CRC.
const QByteArray Probe = QByteArray::fromHex("000300000005"
                                             "8418");

struct Event {
    quint64 t;
    QString text;
};

// A port object and a timer lent to one scanner; every event of the scanner logged with its time.
class ScanRig {
public:
    explicit ScanRig(QList<int> ports) : fake(std::move(ports)) {
        comm.InitObject(&poll);
        QObject::connect(&scanner, &cAutoComm::StartDetect, [this](qint32 port, qint32 rate) {
            log(QStringLiteral("start %1 %2").arg(port).arg(rate));
        });
        QObject::connect(&scanner, &cAutoComm::EndDetect, [this](qint32 port, qint32 rate, bool ok) {
            log(QStringLiteral("end %1 %2 %3").arg(port).arg(rate).arg(ok ? "ok" : "timeout"));
        });
        QObject::connect(&scanner, &cAutoComm::RecvData, [this](QByteArray& data, bool& isContinue) {
            QCOMPARE(isContinue, false);
            log(QStringLiteral("recv %1 %2 %3")
                    .arg(scanner.ComPort())
                    .arg(scanner.Baudrate())
                    .arg(QString::fromLatin1(data.toHex(' ').toUpper())));
            if (goOn) isContinue = goOn();
        });
        QObject::connect(&scanner, &cAutoComm::AllOK, [this] { log(QStringLiteral("all ok")); });
    }

    void start() {
        scanner.InitComm(&comm, &timer, Probe);
        scanner.StartAutoDetect();
    }
    // Drives the clock until the scan ends (or the limit passes).
    void runToEnd(int limitMs = 60000) {
        for (int t = 0; t < limitMs && !texts().contains(QStringLiteral("all ok")); t += 10)
            clock.advance(10);
    }
    QStringList texts() const {
        QStringList out;
        for (const Event& e : events)
            out << e.text;
        return out;
    }
    quint64 timeOf(const QString& text) const {
        for (const Event& e : events)
            if (e.text == text) return e.t;
        return 0;
    }

    VirtualClock clock;
    FakePComm fake;
    // In the window's order: timers due at the same instant tick in the order they were made, so the
    // end of a wait comes before a poll due with it.
    DrivenTimer timer{&clock};
    DrivenTimer poll{&clock};
    cComm comm{fake, clock.tickSource()};
    std::function<void()> onProcessEvents;
    std::function<bool()> goOn; // what the RecvData handler writes into isContinue
    cAutoComm scanner{nullptr, [this] {
                          if (onProcessEvents) onProcessEvents();
                      }};
    QList<Event> events;

private:
    void log(const QString& text) { events.append({clock.elapsed(), text}); }
};

// Answers a probe on one port at the given rates with the given bytes.
auto AnswerOn(int port, QList<int> rates, QByteArray bytes) {
    return [=](int p, int rate, const QByteArray& frame) {
        return p == port && rates.contains(rate) && frame == Probe ? bytes : QByteArray();
    };
}

const QByteArray Reply = QByteArray::fromHex("01030A00010002000300040005CF24");

} // namespace

class tst_autocomm : public QObject {
    Q_OBJECT
private slots:
    void answerWait_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("wait");
        // The 8-byte probe: 4.5 transmit times of 10 bits a byte.
        QTest::newRow("8 @ 300") << 8 << 300 << 1200;
        QTest::newRow("8 @ 600") << 8 << 600 << 600;
        QTest::newRow("8 @ 1200") << 8 << 1200 << 300;
        QTest::newRow("8 @ 2400") << 8 << 2400 << 150;
        QTest::newRow("8 @ 4800 floor") << 8 << 4800 << 100;
        QTest::newRow("8 @ 115200 floor") << 8 << 115200 << 100;
        QTest::newRow("3 @ 1200 tie down to even") << 3 << 1200 << 112;
        QTest::newRow("5 @ 1200 tie up to even") << 5 << 1200 << 188;
        QTest::newRow("empty probe") << 0 << 300 << 100;
    }
    void answerWait() {
        QFETCH(int, bytes);
        QFETCH(int, rate);
        QFETCH(int, wait);
        QCOMPARE(cAutoComm::AnswerWait(bytes, rate), wait);
    }

    void nothingAttachedTriesEveryPortOnce_data() {
        QTest::addColumn<bool>("storeHeld");
        QTest::newRow("empty store") << false;
        // Bytes announced before the scan and never taken are no answer to a probe.
        QTest::newRow("store holds announced bytes") << true;
    }
    void nothingAttachedTriesEveryPortOnce() {
        QFETCH(bool, storeHeld);
        ScanRig rig({1});
        if (storeHeld) {
            rig.comm.OpenComm(1, 9600, 0, 0);
            rig.fake.queue(1, QByteArray::fromHex("AA55"));
            rig.clock.advance(500);
            QCOMPARE(rig.comm.DataLen(), 2);
            rig.fake.calls.clear();
        }
        rig.start();
        rig.runToEnd();

        QStringList expected;
        for (int rate : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000})
            expected << QStringLiteral("start 1 %1").arg(rate)
                     << QStringLiteral("end 1 %1 timeout").arg(rate);
        for (int port = 2; port <= 16; ++port)
            expected << QStringLiteral("start %1 300").arg(port)
                     << QStringLiteral("end %1 300 timeout").arg(port);
        expected << QStringLiteral("all ok");
        QCOMPARE(rig.texts(), expected);

        // Every try that opened sent the probe at its rate, 8 data bits, no parity, 1 stop bit.
        QCOMPARE(rig.fake.port(1).written, QList<QByteArray>(8, Probe));
        for (int code : {5, 6, 7, 9, 10, 12, 13, 14})
            QVERIFY2(rig.fake.calls.contains(QStringLiteral("ioctl 1 %1 3").arg(code)),
                     qPrintable(QString::number(code)));
        QVERIFY(!rig.comm.PortOpen());

        // The scan is over: the timer stays stopped and nothing more is reported.
        QVERIFY(!rig.timer.isActive());
        rig.clock.advance(10000);
        QCOMPARE(rig.events.size(), expected.size());
    }

    void triesFollowTheAnswerWaitAndTheStep() {
        ScanRig rig({1});
        QList<QPair<bool, int>> atProcessEvents; // port open, frames written
        rig.onProcessEvents = [&] {
            atProcessEvents.append({rig.comm.PortOpen(), int(rig.fake.port(1).written.size())});
        };
        rig.start();
        rig.clock.advance(2695);

        // Each try waits its answer time (1200, 600, 300, 150, 100 ms) and nothing more; the next
        // try follows 10 ms after.
        const QList<QPair<quint64, QString>> expected = {
            {300, "start 1 300"},         {1500, "end 1 300 timeout"},  {1510, "start 1 600"},
            {2110, "end 1 600 timeout"},  {2120, "start 1 1200"},       {2420, "end 1 1200 timeout"},
            {2430, "start 1 2400"},       {2580, "end 1 2400 timeout"}, {2590, "start 1 4800"},
            {2690, "end 1 4800 timeout"},
        };
        QList<QPair<quint64, QString>> got;
        for (const Event& e : rig.events)
            got.append({e.t, e.text});
        QCOMPARE(got, expected);
        // Events are processed between close and open, and once the probe is out.
        QCOMPARE(atProcessEvents.mid(0, 2), (QList<QPair<bool, int>>{{false, 0}, {true, 1}}));
    }

    void moduleAt57600IsNeverFound() {
        ScanRig rig({1});
        rig.fake.responder = AnswerOn(1, {57600, 115200}, Reply);
        rig.start();
        rig.runToEnd();
        QVERIFY(rig.texts().endsWith(QStringLiteral("all ok")));
        QCOMPARE(rig.texts().filter(QStringLiteral("recv")), QStringList());
        QVERIFY(!rig.fake.calls.contains(QStringLiteral("ioctl 1 15 3")));
        QVERIFY(rig.texts().contains(QStringLiteral("end 1 56000 timeout")));
    }

    void answerOnPort3At300() {
        ScanRig rig({3});
        rig.fake.responder = AnswerOn(3, {300}, Reply);
        rig.start();
        rig.runToEnd();
        QCOMPARE(rig.texts(),
                 (QStringList{"start 1 300", "end 1 300 timeout", "start 2 300", "end 2 300 timeout",
                              "start 3 300", "recv 3 300 01 03 0A 00 01 00 02 00 03 00 04 00 05 CF 24",
                              "end 3 300 ok", "all ok"}));
        // The probe went out once, at 300 baud; the answer was announced after the port object's quiet
        // time (200 ms after the probe) and taken 300 ms later.
        QCOMPARE(rig.fake.port(3).written, QList<QByteArray>{Probe});
        QVERIFY(rig.fake.calls.contains(QStringLiteral("ioctl 3 5 3")));
        QCOMPARE(rig.timeOf("recv 3 300 01 03 0A 00 01 00 02 00 03 00 04 00 05 CF 24") -
                     rig.timeOf("start 3 300"),
                 quint64(500));
        QVERIFY(!rig.comm.PortOpen());
        QCOMPARE(rig.comm.DataLen(), 0);
        QVERIFY(!rig.timer.isActive());
    }

    void answerIsReportedWithTheTryItReached_data() {
        QTest::addColumn<int>("rate");  // of the try whose probe the answer follows
        QTest::addColumn<int>("delay"); // from that probe to the answer
        QTest::addColumn<int>("reportedRate");
        // The wait (150 ms at 2400, 100 ms from 4800 up) ends before the port object announces what
        // it has read: the answer is the try's all the same, up to the last millisecond of the wait.
        QTest::newRow("2400 at once") << 2400 << 0 << 2400;
        QTest::newRow("2400 late in the wait") << 2400 << 149 << 2400;
        QTest::newRow("38400 late in the wait") << 38400 << 99 << 38400;
        // After the wait the port is closed; the answer is read and reported in the next try.
        QTest::newRow("4800 after the wait") << 4800 << 101 << 9600;
    }
    void answerIsReportedWithTheTryItReached() {
        // A garbled answer (a single byte) counts all the same.
        QFETCH(int, rate);
        QFETCH(int, delay);
        QFETCH(int, reportedRate);
        ScanRig rig({1});
        std::optional<quint64> askedAt;
        rig.fake.responder = [&](int, int r, const QByteArray&) {
            if (r == rate) askedAt = rig.clock.elapsed();
            return QByteArray();
        };
        rig.start();
        for (int t = 0; t < 10000 && !askedAt; ++t)
            rig.clock.advance(1);
        QVERIFY(askedAt);
        rig.clock.advance(int(*askedAt + delay - rig.clock.elapsed()));
        rig.fake.queue(1, QByteArray::fromHex("FF"));
        rig.runToEnd();

        QStringList tail{QStringLiteral("start 1 %1").arg(rate)};
        if (reportedRate != rate)
            tail << QStringLiteral("end 1 %1 timeout").arg(rate)
                 << QStringLiteral("start 1 %1").arg(reportedRate);
        tail << QStringLiteral("recv 1 %1 FF").arg(reportedRate)
             << QStringLiteral("end 1 %1 ok").arg(reportedRate) << QStringLiteral("all ok");
        const QStringList texts = rig.texts();
        QCOMPARE(texts.mid(texts.indexOf(tail.first())), tail);
    }

    void continueGoesOnWithTheNextRate() {
        ScanRig rig({1});
        rig.fake.responder = AnswerOn(1, {300, 600}, Reply.left(3));
        int answers = 0;
        rig.goOn = [&] { return ++answers == 1; };
        rig.start();
        rig.runToEnd();
        QCOMPARE(rig.texts(), (QStringList{"start 1 300", "recv 1 300 01 03 0A", "end 1 300 ok",
                                           "start 1 600", "recv 1 600 01 03 0A", "end 1 600 ok", "all ok"}));
        QCOMPARE(rig.timeOf("start 1 600") - rig.timeOf("end 1 300 ok"), quint64(10));
    }

    void answerAnnouncedWhileEventsAreProcessed_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("probesSent");
        QTest::newRow("between close and open") << 1 << 0;
        QTest::newRow("after the probe") << 2 << 1;
    }
    void answerAnnouncedWhileEventsAreProcessed() {
        // Bytes already in the port object's store, announced by a poll that runs while the scanner
        // processes pending events: the answer is taken, not overridden by the try's wait.
        QFETCH(int, call);
        QFETCH(int, probesSent);
        ScanRig rig({1});
        rig.comm.OpenComm(1, 9600, 0, 0);
        rig.fake.queue(1, QByteArray::fromHex("AA55"));
        rig.clock.advance(50);
        rig.poll.stop();
        QCOMPARE(rig.comm.DataLen(), 2);
        int calls = 0;
        rig.onProcessEvents = [&] {
            if (++calls == call) rig.comm.PollTick();
        };
        rig.start();
        rig.runToEnd();
        QCOMPARE(rig.texts(), (QStringList{"start 1 300", "recv 1 300 AA 55", "end 1 300 ok", "all ok"}));
        QCOMPARE(rig.timeOf("recv 1 300 AA 55") - rig.timeOf("start 1 300"), quint64(300));
        QCOMPARE(rig.fake.port(1).written.size(), probesSent);
    }

    void idleScannerIgnoresAnnouncedBytes_data() {
        QTest::addColumn<bool>("afterScan");
        QTest::newRow("lent, not started") << false;
        QTest::newRow("after all ok") << true;
    }
    void idleScannerIgnoresAnnouncedBytes() {
        QFETCH(bool, afterScan);
        ScanRig rig({1});
        if (afterScan) {
            rig.fake.responder = AnswerOn(1, {300}, Reply);
            rig.start();
            rig.runToEnd();
            rig.fake.responder = {};
        } else {
            rig.scanner.InitComm(&rig.comm, &rig.timer, Probe);
            QCOMPARE(rig.timer.interval(), 300);
            QVERIFY(!rig.timer.isActive());
        }
        const qsizetype before = rig.events.size();
        // Stray bytes reach the port object and are announced.
        QSignalSpy announced(&rig.comm, &cComm::OnComm);
        rig.comm.OpenComm(1, 9600, 0, 0);
        rig.fake.queue(1, QByteArray::fromHex("01"));
        rig.clock.advance(5000);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(rig.events.size(), before);
        QVERIFY(!rig.timer.isActive());
        QCOMPARE(rig.comm.DataLen(), 1); // left for the owner
    }

    void startWithoutLentTimerDoesNothing() {
        ScanRig rig({1});
        rig.scanner.StartAutoDetect();
        rig.clock.advance(5000);
        QVERIFY(rig.events.isEmpty());
        QVERIFY(rig.fake.calls.isEmpty());
        QCOMPARE(rig.scanner.StepState(), int(cAutoComm::Idle));
    }

    void codecIsOffered() {
        // The worked example of an ordinary read, through the scanner's own routines.
        const auto bytes = cAutoComm::GetByteArrForHexString(QStringLiteral("01 03 00 28 00 01"));
        QVERIFY(bytes);
        quint8 crcL = 0, crcH = 0;
        cAutoComm::GetCRC(*bytes, 6, crcL, crcH);
        QCOMPARE(crcL, quint8(0x04));
        QCOMPARE(crcH, quint8(0x02));
        QVERIFY(cAutoComm::CheckCRC(QByteArray::fromHex("010302"
                                                        "00FA"
                                                        "3807"),
                                    7));
        QVERIFY(!cAutoComm::CheckCRC(QByteArray::fromHex("010302"
                                                         "00FA"
                                                         "3808"),
                                     7));
        QCOMPARE(cAutoComm::GetHEXString(QByteArray::fromHex("0A0103")), QStringLiteral("0A 01 03"));
        QVERIFY(!cAutoComm::GetByteArrForHexString(QStringLiteral("01  03")));
    }
};

QTEST_GUILESS_MAIN(tst_autocomm)
#include "tst_autocomm.moc"
