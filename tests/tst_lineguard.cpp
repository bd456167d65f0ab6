// The line's rules as numbers: when the next request may go out after bytes and after a failure, and
// how the wait grows for a module that answered late. Times are made up by the test.
#include "codec/LineGuard.h"

#include <QtTest>

class tst_lineguard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // After a failure the line owes the response time (or the longer wait the request was given)
    // from the failure or from any byte after it; the hold alone after bytes otherwise.
    void readyTime_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("quietMs"); // the wait the failed request was given, 0: none
        QTest::addColumn<QList<qint64>>("bytesAt");
        QTest::addColumn<qint64>("failedAt"); // -1: no failure
        QTest::addColumn<qint64>("readyAt");
        QTest::newRow("bytes, no failure") << 4 << 0 << QList<qint64>{100, 130} << qint64(-1) << qint64(134);
        QTest::newRow("failure, quiet since") << 4 << 0 << QList<qint64>{} << qint64(1000) << qint64(1300);
        QTest::newRow("failure, a late byte")
            << 0 << 0 << QList<qint64>{1200} << qint64(1000) << qint64(1500);
        QTest::newRow("the request's longer wait")
            << 0 << 1017 << QList<qint64>{} << qint64(1017) << qint64(2034);
        QTest::newRow("bytes before the failure")
            << 0 << 0 << QList<qint64>{900} << qint64(1000) << qint64(1300);
    }
    void readyTime() {
        QFETCH(int, holdMs);
        QFETCH(int, quietMs);
        QFETCH(QList<qint64>, bytesAt);
        QFETCH(qint64, failedAt);
        QFETCH(qint64, readyAt);
        LineGuard guard(RtuTiming{300});
        guard.setHoldMs(holdMs);
        QList<qint64> before, after;
        for (qint64 t : bytesAt)
            (failedAt >= 0 && t > failedAt ? after : before).append(t);
        for (qint64 t : before)
            guard.bytes(t);
        if (failedAt >= 0) guard.failed(failedAt, quietMs);
        for (qint64 t : after)
            guard.bytes(t);
        QCOMPARE(guard.readyAtMs(), readyAt);
        guard.answered();
        QCOMPARE(guard.readyAtMs(),
                 (bytesAt.isEmpty() ? std::numeric_limits<qint64>::min() / 2 : bytesAt.last() + holdMs));
    }

    // A reply that began lateMs after its request left the wire: the wait becomes half as long again,
    // in whole tenths of a second, at most 10 s; one within the wait teaches nothing.
    void learnsLateReplies_data() {
        QTest::addColumn<int>("responseMs");
        QTest::addColumn<qint64>("lateMs");
        QTest::addColumn<int>("learned"); // 0: nothing learned
        QTest::newRow("within the wait") << 300 << qint64(290) << 0;
        QTest::newRow("330 ms") << 300 << qint64(330) << 500;
        QTest::newRow("1.5 s") << 1000 << qint64(1500) << 2300;
        QTest::newRow("2 s") << 1000 << qint64(2000) << 3000;
        QTest::newRow("capped") << 1000 << qint64(9000) << 10000;
    }
    void learnsLateReplies() {
        QFETCH(int, responseMs);
        QFETCH(qint64, lateMs);
        QFETCH(int, learned);
        LineGuard guard(RtuTiming{responseMs});
        const auto longer = guard.learnLate(lateMs);
        QCOMPARE(longer.value_or(0), learned);
        QCOMPARE(guard.responseMs(), learned ? learned : responseMs);
        // Once learned, the same lateness teaches nothing more.
        QVERIFY(!guard.learnLate(lateMs));
    }

    void slowModuleLine() {
        QCOMPARE(SlowModuleLine(1500, 2300), QStringLiteral("模块应答较慢 (1.5 s)：此后等待应答 2.3 s"));
        QCOMPARE(SlowModuleLine(330, 500), QStringLiteral("模块应答较慢 (0.33 s)：此后等待应答 0.5 s"));
    }
};

QTEST_GUILESS_MAIN(tst_lineguard)
#include "tst_lineguard.moc"
