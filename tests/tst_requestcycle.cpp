// The request cycle without a window, on the scripted serial library and a driven clock: a module that
// answers late, in order, never has its reply decoded under the request that waits behind it; a click
// while a late take is in progress waits for it; the wait grows for a slow module; a line that never
// goes quiet ends its take at a bound and, if it keeps on, closes the port.
#include "FakePComm.h"
#include "ReferenceCrc.h"
#include "VirtualClock.h"
#include "serial/cComm.h"
#include "ui/main/RequestCycle.h"

#include <QtTest>

namespace {

// One-register reads of channel 1 at station 1: the temperature, the offset and the B value. Their
// replies have the same shape; only the value tells them apart.
struct Read {
    int id;
    const char* request; // without CRC
    quint16 value;       // what the module holds
};
constexpr Read Temperature{2, "010300280001", 251};
constexpr Read Offset{31, "010301F40001", 150};
constexpr Read BValue{20, "010302580001", 3950};
constexpr Read Ch2{3, "010300290001", 248};

QByteArray ReplyOf(quint16 value) {
    QByteArray data = QByteArray::fromHex("010302");
    data.append(char(value >> 8));
    data.append(char(value & 0xFF));
    return WithCrc(data);
}

QString Spaced(const char* hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex).toHex(' ').toUpper());
}

// The cycle on COM1 at 9600 with a module that answers every read after delayMs, each reply
// scheduled on the driven clock; a decoder per read records the value it was given.
struct Rig {
    FakePComm lib;
    VirtualClock clock;
    WinTimer* poll = clock.newTimer(nullptr);
    WinTimer* timer1 = clock.newTimer(nullptr);
    cComm port{lib, clock.tickSource()};
    RequestCycle cycle{clock, timer1};
    QStringList monitor;
    QList<QPair<int, quint16>> decoded;   // (id, value) in the order decoded
    QList<QPair<qint64, QByteArray>> due; // replies the module has yet to put on the line
    int delayMs = 0;
    bool answering = true;
    int flooded = 0;

    Rig() {
        timer1->setInterval(300);
        port.InitObject(poll);
        cycle.Attach(port);
        cycle.AllowMonitor = true;
        QObject::connect(&cycle, &RequestCycle::MonitorLine,
                         [this](const QString& line) { monitor << line; });
        QObject::connect(&cycle, &RequestCycle::LineFlooded, [this] { ++flooded; });
        for (const Read& read : {Temperature, Offset, BValue, Ch2})
            cycle.AddDecoder(read.id, [this, id = read.id] {
                const QByteArray& take = cycle.RecvBuf;
                decoded.append({id, quint16(quint8(take[3]) << 8 | quint8(take[4]))});
            });
        lib.responder = [this](int, int, const QByteArray& frame) {
            if (!answering) return QByteArray();
            for (const Read& read : {Temperature, Offset, BValue, Ch2})
                if (frame == WithCrc(QByteArray::fromHex(read.request)))
                    due.append({qint64(clock.elapsed()) + delayMs, ReplyOf(read.value)});
            return QByteArray();
        };
        QCOMPARE(port.OpenComm(1, 9600, 0, 0), int(cComm::Opened));
        cycle.PortOpened();
    }
    ~Rig() {
        delete poll;
        delete timer1;
    }
    void click(const Read& read) {
        cycle.SetPendingCmd(read.id);
        cycle.Send(Spaced(read.request));
    }
    // Moves time on in 1 ms steps, putting each due reply on the line when its time comes.
    void advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            for (qsizetype n = 0; n < due.size();) {
                if (due[n].first <= qint64(clock.elapsed())) {
                    lib.queue(1, due.takeAt(n).second);
                } else {
                    ++n;
                }
            }
            clock.advance(1);
        }
    }
    int lines(const QString& text) const {
        return int(std::count_if(monitor.cbegin(), monitor.cend(),
                                 [&](const QString& line) { return line.startsWith(text); }));
    }
    qsizetype sent() { return lib.port(1).written.size(); }
};

} // namespace

class tst_requestcycle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A module 1.5 s late, three reads clicked 1.25 s apart: each value lands under its own read,
    // never under the one waiting behind it; the wait grows once, and only the first read goes
    // unanswered.
    void lateRepliesKeepTheirOwnIds() {
        Rig rig;
        rig.delayMs = 1500;
        rig.click(Temperature);
        rig.advance(1250);
        rig.click(Offset);
        rig.advance(1250);
        rig.click(BValue);
        rig.advance(8000);
        const QList<QPair<int, quint16>> expected = {
            {Temperature.id, Temperature.value}, {Offset.id, Offset.value}, {BValue.id, BValue.value}};
        QCOMPARE(rig.decoded, expected);
        QCOMPARE(rig.lines(QStringLiteral("无应答")), 1);
        QCOMPARE(rig.lines(QStringLiteral("模块应答较慢 (1.5 s)")), 1);
        QCOMPARE(rig.sent(), 3);
        QVERIFY(rig.cycle.ResponseWaitMs() >= 1500);
    }

    // A module 2 s late: a click while the late reply of CH1 is being taken (its bytes in, the
    // quiet time running, Timer1 running) waits for that take, and gets its own reply.
    void clickDuringALateTakeWaitsForIt_data() {
        QTest::addColumn<int>("clickAtMs");
        QTest::newRow("bytes in") << 2020;
        QTest::newRow("quiet time") << 2120;
        QTest::newRow("Timer1") << 2300;
    }
    void clickDuringALateTakeWaitsForIt() {
        QFETCH(int, clickAtMs);
        Rig rig;
        rig.delayMs = 2000;
        rig.click(Temperature);
        rig.advance(clickAtMs);
        QCOMPARE(rig.lines(QStringLiteral("无应答")), 1);
        rig.click(Ch2);
        QCOMPARE(rig.sent(), 1);
        rig.advance(8000);
        const QList<QPair<int, quint16>> expected = {{Temperature.id, Temperature.value},
                                                     {Ch2.id, Ch2.value}};
        QCOMPARE(rig.decoded, expected);
    }

    // After "无应答" the next request goes out only once the line has been quiet for the time-out
    // itself (1017 ms for this read at 9600): a reply later than the time-out still finds its own
    // request.
    void nextRequestWaitsForTheQuietAfterANoAnswer() {
        Rig rig;
        rig.answering = false;
        rig.click(Temperature);
        rig.click(Offset);
        rig.advance(1017);
        QCOMPARE(rig.lines(QStringLiteral("无应答 (1017 ms)")), 1);
        rig.advance(1016);
        QCOMPARE(rig.sent(), 1);
        rig.advance(1);
        QCOMPARE(rig.sent(), 2);
    }

    // The learned wait is the port's until it is opened again.
    void learnedWaitLastsWhileThePortIsOpen() {
        Rig rig;
        rig.delayMs = 1500;
        rig.click(Temperature);
        rig.advance(4000);
        const int learned = rig.cycle.ResponseWaitMs();
        QVERIFY2(learned >= 1500 + 200 && learned <= 3000, qPrintable(QString::number(learned)));
        rig.answering = false;
        rig.click(Offset);
        rig.advance(learned + 8);
        QCOMPARE(rig.lines(QStringLiteral("无应答")), 1);
        rig.advance(10);
        QCOMPARE(rig.lines(QStringLiteral("无应答")), 2);
        rig.port.CloseComm();
        rig.cycle.Cancel();
        QCOMPARE(rig.port.OpenComm(1, 9600, 0, 0), int(cComm::Opened));
        rig.cycle.PortOpened();
        QCOMPARE(rig.cycle.ResponseWaitMs(), RequestCycle::ResponseMs);
    }

    // A peer that never stops: the take is cut at a bound, named once, the queued request does not go
    // out into it, and after FloodCloseMs the port is given up. Memory stays flat: the port object's
    // store never holds more than the bound.
    void floodEndsTheTakeAndThenThePort() {
        Rig rig;
        rig.answering = false;
        rig.click(Temperature);
        rig.click(Offset);
        qsizetype most = 0;
        for (int ms = 0; ms < RequestCycle::FloodCloseMs + 1000 && !rig.flooded; ms += 10) {
            rig.lib.queue(1, QByteArray(40, char(0x55)));
            rig.advance(10);
            most = std::max<qsizetype>(most, rig.port.DataLen());
        }
        QCOMPARE(rig.lines(QStringLiteral("线路上一直有数据")), 1);
        QCOMPARE(rig.flooded, 1);
        QCOMPARE(rig.sent(), 1);
        QVERIFY2(most <= 7 + RequestCycle::TakeMarginBytes + 2 * cComm::ReadBufferSize,
                 qPrintable(QString::number(most)));
        QVERIFY(rig.decoded.isEmpty());
    }

    // A burst of noise that stops: the queued request goes out once the line has been quiet for the
    // time-out, and is answered.
    void floodThatStopsLetsTheQueueGo() {
        Rig rig;
        rig.click(Temperature);
        rig.answering = false;
        rig.due.clear();
        for (int ms = 0; ms < 1000; ms += cComm::PollInterval) { // one piece a poll reads at once
            rig.lib.queue(1, QByteArray(200, char(0x55)));
            rig.advance(cComm::PollInterval);
        }
        rig.answering = true;
        rig.click(Offset);
        QCOMPARE(rig.sent(), 1);
        rig.advance(1000);
        QCOMPARE(rig.sent(), 1);
        rig.advance(2000);
        QCOMPARE(rig.sent(), 2);
        rig.advance(1000);
        const QList<QPair<int, quint16>> expected = {{Offset.id, Offset.value}};
        QCOMPARE(rig.decoded, expected);
        QCOMPARE(rig.flooded, 0);
    }
};

QTEST_MAIN(tst_requestcycle)
#include "tst_requestcycle.moc"
