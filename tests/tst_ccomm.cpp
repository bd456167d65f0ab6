// The port object on the scripted serial library and a driven clock.
#include "FakePComm.h"
#include "VirtualClock.h"
#include "serial/Global.h"
#include "serial/cComm.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Bytes queued on a fake port reach the object when the advanced clock makes the poll timer tick;
// they collect in a store, and OnComm follows once the line has been quiet long enough. The tests
// therefore run in a fixed order: lend the timer through InitObject, open the port, queue data,
// advance the clock, then look at the signal count and GetData. Results are checked on both sides,
// in what the object returns and in what the fake library recorded, such as modes, time-outs and
// the call log.
class tst_ccomm : public QObject {
    Q_OBJECT

    struct Rig {
        // The member order matters. The port object refers to the library, the clock and the
        // timer, so it is declared after them and destroyed before them.
        FakePComm lib{{1, 3}};
        VirtualClock clock;
        DrivenTimer poll{&clock};
        cComm comm{lib, clock.tickSource()};
        QSignalSpy onComm{&comm, &cComm::OnComm};
        Rig() { comm.InitObject(&poll); }
    };

private slots:
    void initObjectStopsTheTimerAt50ms() {
        Rig rig;
        // The timer starts out running at a different interval, so both the stop and the 50 ms
        // have to come from the second InitObject.
        rig.poll.setInterval(7);
        rig.poll.start();
        rig.comm.InitObject(&rig.poll);
        QVERIFY(!rig.poll.isActive());
        QCOMPARE(rig.poll.interval(), 50);
    }

    void opensWithLineSettings_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("stopBit");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mode");
        QTest::newRow("9600 8N1") << 9600 << 0 << 0 << 12 << 0x03;
        // The rows show how the mode is put together: 0x03 is the base, stop bit 1 adds 0x04,
        // parity 1 adds 0x08 and parity 2 adds 0x18. Here 0x03 + 0x04 + 0x18 gives 0x1F.
        QTest::newRow("9600 8E2") << 9600 << 1 << 2 << 12 << 0x1F;
        QTest::newRow("300 8O1") << 300 << 0 << 1 << 5 << 0x0B;
        QTest::newRow("115200 8N2") << 115200 << 1 << 0 << 16 << 0x07;
        QTest::newRow("unknown stop and parity keep the defaults") << 19200 << 7 << 9 << 13 << 0x03;
    }
    void opensWithLineSettings() {
        QFETCH(int, rate);
        QFETCH(int, stopBit);
        QFETCH(int, parity);
        QFETCH(int, code);
        QFETCH(int, mode);
        Rig rig;
        QCOMPARE(rig.comm.OpenComm(3, rate, stopBit, parity), int(cComm::Opened));
        QVERIFY(rig.comm.PortOpen());
        QVERIFY(rig.poll.isActive());
        QCOMPARE(rig.lib.port(3).baudCode, code);
        QCOMPARE(rig.lib.port(3).mode, mode);
        QCOMPARE(rig.lib.port(3).flowMode, 0);
        QCOMPARE(rig.lib.port(3).dtr, 1);
        QCOMPARE(rig.lib.port(3).rts, 1);
        QCOMPARE(rig.lib.port(3).writeTimeout, 100); // every rate of the table gives 100 ms
    }

    void refusesUnknownRateBeforeTheLibrary() {
        Rig rig;
        // Started by hand, because a timer that was idle from the beginning could not show that a
        // refused rate leaves it alone. A refusal by the library does stop it, as the next test
        // checks.
        rig.poll.start();
        QCOMPARE(rig.comm.OpenComm(1, 43000, 0, 0), int(cComm::UnknownBaudRate));
        QCOMPARE(rig.comm.OpenComm(1, 56000, 0, 0), int(cComm::UnknownBaudRate));
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(rig.poll.isActive()); // the poll timer is not touched
        QVERIFY(!rig.lib.calls.contains(QStringLiteral("open 1")));
    }

    void libraryRefusalClosesAgain_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("failIoctl");
        QTest::addColumn<bool>("failDTR");
        QTest::newRow("no such port") << 2 << false << false;
        QTest::newRow("line settings refused") << 1 << true << false;
        QTest::newRow("DTR refused") << 1 << false << true;
    }
    void libraryRefusalClosesAgain() {
        QFETCH(int, port);
        QFETCH(bool, failIoctl);
        QFETCH(bool, failDTR);
        Rig rig;
        rig.lib.port(1).failIoctl = failIoctl;
        rig.lib.port(1).failDTR = failDTR;
        rig.poll.start();
        QCOMPARE(rig.comm.OpenComm(port, 9600, 0, 0), int(cComm::LibraryRefused));
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(!rig.poll.isActive());
        // Close is the last call even for port 2, which never opened, so the clean-up does not
        // depend on how far the opening got.
        QCOMPARE(rig.lib.calls.last(), QStringLiteral("close %1").arg(port));
        QVERIFY(!rig.lib.port(port).open);
    }

    // A line whose rate reads back as no rate is not set up: the write time-out cannot be derived.
    void rateReadBackMustBePositive_data() {
        QTest::addColumn<int>("rate");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }
    void rateReadBackMustBePositive() {
        QFETCH(int, rate);
        Rig rig;
        rig.lib.port(1).reportedRate = rate;
        QCOMPARE(rig.comm.OpenComm(1, 9600, 0, 0), int(cComm::LibraryRefused));
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(!rig.poll.isActive());
        QVERIFY(!rig.lib.port(1).open);
    }

    void secondOpenWhileOpenChangesNothing() {
        Rig rig;
        QCOMPARE(rig.comm.OpenComm(1, 9600, 0, 0), int(cComm::Opened));
        // An unchanged call count proves that the second open returned before it reached the
        // library, not merely that the settings look the same afterwards.
        const qsizetype calls = rig.lib.calls.size();
        QCOMPARE(rig.comm.OpenComm(3, 300, 1, 2), int(cComm::AlreadyOpen));
        QCOMPARE(rig.lib.calls.size(), calls);
        QCOMPARE(rig.comm.lineSettings().Port, 1);
        QCOMPARE(rig.lib.port(1).mode, 0x03);
    }

    void sendsWithALongerWriteTimeoutThenRestoresIt() {
        Rig rig;
        QSignalSpy sent(&rig.comm, &cComm::OnSend);
        QVERIFY(rig.comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        const QByteArray frame = QByteArray::fromHex("0103002800010402");
        rig.comm.SendData(frame);
        QCOMPARE(rig.lib.port(1).written, QList<QByteArray>{frame});
        // The fake notes the time-out in force during each write, since afterwards only the
        // restored 100 ms can be seen.
        QCOMPARE(rig.lib.port(1).writeTimeoutsDuringWrite, QList<int>{512});
        QCOMPARE(rig.lib.port(1).writeTimeout, 100);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toByteArray(), frame);

        // The port has to be closed first, or the next OpenComm would return AlreadyOpen and the
        // rate would stay at 9600.
        rig.comm.CloseComm();
        QVERIFY(rig.comm.OpenComm(1, 600, 0, 0) == cComm::Opened);
        rig.comm.SendData(frame);
        // The division drops the fraction of 853.3. The same product at 9600 would be only 53, yet
        // 512 is expected there, so a fast line does not get a shorter time-out than that.
        QCOMPARE(rig.lib.port(1).writeTimeoutsDuringWrite.last(), 853); // 512 * 1000/600
    }

    void twoChunksMakeOneOnComm() {
        Rig rig;
        QVERIFY(rig.comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        rig.lib.queue(1, QByteArray::fromHex("010302"));
        rig.clock.advance(50); // first chunk read at t=50
        // The clock now stands at 110, between two polls, and stays 10 ms past a tick from here
        // on. The steps below end at 160, 260 and 310, while the polls that count fall at 150, 250
        // and 300.
        rig.clock.advance(60);
        rig.lib.queue(1, QByteArray::fromHex("00FA3807"));
        rig.clock.advance(50); // second chunk read at t=150
        QCOMPARE(rig.onComm.size(), 0);
        rig.clock.advance(100); // t=250: exactly 100 ms of quiet raises nothing
        QCOMPARE(rig.onComm.size(), 0);
        rig.clock.advance(50); // t=300: 150 ms of quiet
        QCOMPARE(rig.onComm.size(), 1);
        QCOMPARE(rig.comm.DataLen(), 7);
        QCOMPARE(rig.comm.GetData(), QByteArray::fromHex("01030200FA3807"));
        // GetData empties the store, so a second call returns nothing and DataLen falls to 0.
        QCOMPARE(rig.comm.GetData(), QByteArray());
        QCOMPARE(rig.comm.DataLen(), 0);
        rig.clock.advance(500);
        QCOMPARE(rig.onComm.size(), 1); // once per burst
    }

    void quietTimeSurvivesTickCountWrap() {
        Rig rig;
        rig.clock.setNow(0xFFFFFFFFu - 20);
        QVERIFY(rig.comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        rig.lib.queue(1, "x");
        rig.clock.advance(50);
        rig.clock.advance(100);
        QCOMPARE(rig.onComm.size(), 0);
        rig.clock.advance(50);
        QCOMPARE(rig.onComm.size(), 1);
    }

    void fullStoreDropsTheExcessAndKeepsWorking() {
        Rig rig;
        QVERIFY(rig.comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        QByteArray burst;
        // The pattern repeats every 251 bytes, which does not divide the 1024 bytes of a poll.
        // Each full chunk starts 20 steps further on, so a lost or repeated chunk would show in
        // the comparison.
        for (int i = 0; i < 25000; ++i)
            burst.append(char(i % 251));
        rig.lib.queue(1, burst);
        // The last of the 25 reads falls at 25 * 50 = 1250 ms, which leaves 750 ms for the quiet
        // time to run out.
        rig.clock.advance(2000); // 25 polls of at most 1024 bytes, then quiet
        QCOMPARE(rig.comm.DataLen(), cComm::StoreSize);
        // The oldest bytes are kept and the later ones dropped. Taking them out also makes room
        // for the next burst.
        QCOMPARE(rig.comm.GetData(), burst.left(cComm::StoreSize));
        rig.lib.queue(1, "after");
        rig.clock.advance(300);
        QCOMPARE(rig.comm.GetData(), QByteArray("after"));
    }

    void closeKeepsPollingAndTheStore() {
        Rig rig;
        QVERIFY(rig.comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        rig.lib.queue(1, "ab");
        rig.clock.advance(50);
        rig.comm.CloseComm();
        QVERIFY(!rig.comm.PortOpen());
        QVERIFY(rig.poll.isActive());
        // The bytes were read at t=50, so the poll at t=200 sees 150 ms of quiet and raises OnComm
        // although the port is closed. Stopping the timer in CloseComm would lose this last
        // signal.
        rig.clock.advance(200); // reads on a closed port return an error: no bytes
        QCOMPARE(rig.onComm.size(), 1);
        QCOMPARE(rig.comm.GetData(), QByteArray("ab"));
    }

    void listsPortsThatOpen() {
        Rig rig;
        rig.lib.port(3).open = true; // held by another program
        QList<qint32> ports;
        QCOMPARE(rig.comm.GetComPortList(ports), 1);
        // The list length is not the result: it is 100 here while the function returns 1, so
        // callers must not take the size for the number of ports found.
        QCOMPARE(ports.size(), 100);
        QCOMPARE(ports.first(), 1);
        QVERIFY(!rig.lib.port(1).open);
        // Port 100 is not among the fake's ports, yet it is closed once: the scan reaches that far
        // and closes even where opening failed.
        QCOMPARE(rig.lib.calls.count(QStringLiteral("close 100")), 1);

        FakePComm none{{}};
        cComm empty(none, [] { return 0u; });
        QCOMPARE(empty.GetComPortList(ports), 0);
    }

    void baudRateTable() {
        QCOMPARE(BaudRateTable.size(), 20u);
        // Code 0 is a real rate, so an unknown rate has to give -1. In the other direction 0 can
        // mean no rate, as for code 20, the first one past the 20 entries.
        QCOMPARE(BaudRateCode(50), 0);
        QCOMPARE(BaudRateCode(9600), 12);
        QCOMPARE(BaudRateCode(921600), 19);
        QCOMPARE(BaudRateCode(43000), -1);
        QCOMPARE(BaudRateCode(56000), -1);
        QCOMPARE(BaudRateCode(0), -1);
        QCOMPARE(BaudRateOfCode(12), 9600);
        QCOMPARE(BaudRateOfCode(20), 0);
    }

    void destructionStopsThePollAndCloses() {
        FakePComm lib;
        VirtualClock clock;
        DrivenTimer poll(&clock);
        {
            // The inner scope ends the port object first, while the timer and the library live on
            // to be examined.
            cComm comm(lib, clock.tickSource());
            comm.InitObject(&poll);
            QVERIFY(comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        }
        QVERIFY(!poll.isActive());
        QVERIFY(!lib.port(1).open);
        clock.advance(100); // no tick reaches the dead object
    }

    // The window may destroy the poll timer it lent before the port object.
    void outlivesItsPollTimer() {
        FakePComm lib;
        VirtualClock clock;
        cComm comm(lib, clock.tickSource());
        auto poll = std::make_unique<DrivenTimer>(&clock);
        comm.InitObject(poll.get());
        QVERIFY(comm.OpenComm(1, 9600, 0, 0) == cComm::Opened);
        // From here on a plain stored pointer to the timer would dangle, and both CloseComm and
        // OpenComm have to cope with its absence.
        poll.reset();
        comm.CloseComm();
        QVERIFY(comm.OpenComm(1, 9600, 0, 0) == cComm::Opened); // opens without a poll
        QVERIFY(lib.port(1).open);
    }
};

// No window is involved, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_ccomm)
#include "tst_ccomm.moc"
