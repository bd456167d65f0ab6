// A flood in real time: a mebibyte at full speed on the pseudo-terminal while a reply is awaited,
// then the valid reply a second after the flood: it is decoded, and the process has not grown.
#include "LiveWindow.h"
#include "ProcessStats.h"
#include "PtyPair.h"
#include "ui_frmMain.h"

#include <QtTest>
#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {
const QByteArray Request = QByteArray::fromHex("0103002800010402"); // 读取CH1 at station 1
const QByteArray Reply = QByteArray::fromHex("01030200FA3807");     // CH1 reads 25

qint64 ResidentBytes() {
    return bench::StatusKb(QCoreApplication::applicationPid(), "VmRSS") * 1024;
}

// Writes all of data to fd as fast as the other side takes it.
bool WriteAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, 5000) <= 0) return false;
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}
} // namespace

class tst_flood_e2e : public QObject {
    Q_OBJECT
private slots:
    void floodThenReply_data() {
        QTest::addColumn<int>("mebibytes");
        QTest::newRow("1 MiB") << 1;
        QTest::newRow("8 MiB, more than may stay in memory") << 8;
    }
    void floodThenReply() {
        QFETCH(int, mebibytes);
        PtyPair pty;
        QVERIFY(pty.isValid());
        LiveWindow live(QStringLiteral("1=%1").arg(pty.slavePath()));
        auto& ui = live.w.form();
        QVERIFY(live.open());
        // One whole exchange first, so that what the first reply allocates is not counted.
        ui.Command8->click();
        QCOMPARE(pty.read(Request.size(), 2000), Request);
        QVERIFY(pty.write(Reply));
        QTRY_COMPARE_WITH_TIMEOUT(ui.CH1->text(), QStringLiteral("25"), 2000);
        QByteArray flood(qsizetype(mebibytes) << 20, '\0');
        for (qsizetype i = 0; i < flood.size(); ++i)
            flood[i] = char((i * 131 + 7) % 253);
        const qint64 before = ResidentBytes();

        ui.Command8->click();
        QCOMPARE(pty.read(Request.size(), 2000), Request);
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        std::atomic<bool> done = false, written = false;
        std::thread writer([&] {
            written = WriteAll(pty.masterFd(), flood);
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 60000)
            QTest::qWait(10);
        writer.join();
        QVERIFY(written);
        const qint64 floodMs = clock.elapsed();

        QTest::qWait(1000);
        QVERIFY(pty.write(Reply));
        clock.restart();
        QTRY_COMPARE_WITH_TIMEOUT(ui.CH1->text(), QStringLiteral("25"), 1000);
        const qint64 decodedMs = clock.elapsed();
        const qint64 grown = ResidentBytes() - before;
        qInfo("flood written in %lld ms; reply decoded %lld ms after it came; resident %+lld KiB", floodMs,
              decodedMs, grown / 1024);
        QVERIFY2(grown < 5 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown / 1024)));
        QVERIFY(live.messages.isEmpty());
    }
};

QTEST_MAIN(tst_flood_e2e)
#include "tst_flood_e2e.moc"
