// The exchange unit on a clock the test drives: a reply gathered across the pieces real lines cut it
// into, ended by its length, named for what it is when it is not the awaited one, and timed out by
// the response time, the byte time-out, or a deadline that a stream of bytes cannot push back.
#include "ReferenceCrc.h"
#include "codec/RtuExchange.h"

#include <QtTest>

using Verdict = RtuExchange::Verdict;
using State = RtuExchange::State;

namespace {

// Station 1, the eight temperatures from 0x0028; station 0, the offsets; station 1, a write of 0x001E.
const QByteArray ReadAll = Framed("010300280008");
const QByteArray ReadAllReply = Framed("010310" + Words({250, 251, 252, 253, 254, 255, 256, 0xF800}));
const QByteArray ReadOne = Framed("010300280001");
const QByteArray WriteStation = Framed("0106001E0005");

struct Piece {
    qint64 atMs;
    QByteArray bytes;
};

// Feeds the pieces at their times, with the time moving on in 1 ms steps between them as a caller
// that waits on the line would see it, until the exchange is done or the time has passed untilMs.
RtuExchange Run(const QByteArray& request, const QList<Piece>& pieces, qint64 untilMs = 10000,
                RtuTiming timing = {}, int rate = 0) {
    RtuExchange exchange(request, timing, 0, rate);
    qsizetype next = 0;
    for (qint64 now = 0; now <= untilMs && exchange.state() == State::Incomplete; ++now) {
        while (next < pieces.size() && pieces[next].atMs == now)
            exchange.feed(pieces[next++].bytes, now);
        exchange.advance(now);
    }
    return exchange;
}

// The reply cut into pieces of size bytes, gapMs apart, the first at startMs.
QList<Piece> Split(const QByteArray& reply, int size, int gapMs, int startMs = 5) {
    QList<Piece> pieces;
    for (int i = 0; i * size < reply.size(); ++i)
        pieces.append({startMs + i * gapMs, reply.mid(i * size, size)});
    return pieces;
}

} // namespace

Q_DECLARE_METATYPE(QList<Piece>)

class tst_rtuexchange : public QObject {
    Q_OBJECT
private slots:
    void lengthsComeFromTheRequest() {
        QCOMPARE(NormalReplyLength(ReadAll), 21);
        QCOMPARE(NormalReplyLength(ReadOne), 7);
        QCOMPARE(NormalReplyLength(WriteStation), 8);
        QCOMPARE(NormalReplyLength(Framed("01100258000810") + QByteArray(16, '\0')), 8);
        QCOMPARE(NormalReplyLength(Framed("012B0E01")), 0);
        QCOMPARE(LongestReplyLength(ReadAll), 21);
        QCOMPARE(LongestReplyLength(Framed("01030028000000")), 5); // an exception is the longer
        QCOMPARE(LongestReplyLength(Framed("012B0E01")), 256);
    }

    // 10 bits a character: 9600 baud puts 960 characters a second on the wire.
    void wireTimeIsOneRule() {
        QCOMPARE(CharacterBits(false, 1), 10.0);
        QCOMPARE(CharacterBits(true, 2), 12.0);
        QCOMPARE(CharacterBits(false, 1.5), 10.5);
        QCOMPARE(WireMs(96, 9600, 10), 100.0);
        QCOMPARE(WireMs(21, 0, 10), 0.0);
    }

    // Pieces as lines deliver them: an adapter's 16 ms latency timer, a serial server's second TCP
    // segment, a slow module's bytes one by one.
    void replyInPiecesIsGatheredWhole_data() {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<qint64>("doneAtMs");
        QTest::newRow("one piece") << Split(ReadAllReply, 21, 0) << qint64(5);
        QTest::newRow("8 bytes, 16 ms") << Split(ReadAllReply, 8, 16) << qint64(5 + 32);
        QTest::newRow("10 bytes, 40 ms") << Split(ReadAllReply, 10, 40) << qint64(5 + 80);
        QTest::newRow("1 byte, 4 ms") << Split(ReadAllReply, 1, 4) << qint64(5 + 80);
    }
    void replyInPiecesIsGatheredWhole() {
        QFETCH(QList<Piece>, pieces);
        QFETCH(qint64, doneAtMs);
        const RtuExchange exchange = Run(ReadAll, pieces);
        QCOMPARE(exchange.state(), State::Complete);
        QCOMPARE(exchange.verdict(), Verdict::Reply);
        QCOMPARE(exchange.reply(), ReadAllReply);
        // It ended at the last byte, not at a silence after it.
        RtuExchange timed(ReadAll, {}, 0);
        for (const Piece& piece : pieces)
            QCOMPARE(timed.feed(piece.bytes, piece.atMs),
                     &piece == &pieces.back() ? State::Complete : State::Incomplete);
        QCOMPARE(pieces.back().atMs, doneAtMs);
    }

    void frameIsNamedForWhatItIs_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("exceptionCode");
        QTest::addColumn<QString>("problem");
        QTest::newRow("reply") << ReadOne << Framed("01030200FA") << int(Verdict::Reply) << 0 << QString();
        for (int code = 1; code <= 4; ++code)
            QTest::addRow("exception %d to a read of eight", code)
                << ReadAll << Framed("0183" + QByteArray::number(code, 16).rightJustified(2, '0'))
                << int(Verdict::Exception) << code << QString();
        QTest::newRow("exception to a write")
            << WriteStation << Framed("018603") << int(Verdict::Exception) << 3 << QString();
        QByteArray broken = Framed("01030200FA");
        broken[6] = char(broken[6] ^ 0x01);
        QTest::newRow("bad crc") << ReadOne << broken << int(Verdict::BadCrc) << 0
                                 << QStringLiteral("校验错误");
        QTest::newRow("other station") << ReadOne << Framed("02030200FA") << int(Verdict::OtherStation) << 0
                                       << QStringLiteral("应答来自另一站地址 2");
        QTest::newRow("station 0: any station")
            << Framed("000301F40008") << Framed("050310" + Words({1, 2, 3, 4, 5, 6, 7, 8}))
            << int(Verdict::Reply) << 0 << QString();
        QTest::newRow("other function") << ReadOne << Framed("01040200FA") << int(Verdict::OtherFunction) << 0
                                        << QStringLiteral("应答的功能码不符 (04)");
        QTest::newRow("other function, whole")
            << WriteStation << Framed("0105001EFF00") << int(Verdict::OtherFunction) << 0
            << QStringLiteral("应答的功能码不符 (05)");
        QTest::newRow("exception to another function")
            << ReadOne << Framed("018402") << int(Verdict::OtherFunction) << 0
            << QStringLiteral("应答的功能码不符 (84)");
        QTest::newRow("wrong byte count") << ReadAll << Framed("0103020001") << int(Verdict::WrongByteCount)
                                          << 0 << QStringLiteral("应答的寄存器数不符");
        QTest::newRow("bad echo") << WriteStation << Framed("0106001E0006") << int(Verdict::BadEcho) << 0
                                  << QStringLiteral("写入的回显不符");
    }
    void frameIsNamedForWhatItIs() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(int, verdict);
        QFETCH(int, exceptionCode);
        QFETCH(QString, problem);
        const RtuExchange exchange = Run(request, Split(reply, 3, 16));
        QCOMPARE(exchange.state(), State::Complete);
        QCOMPARE(int(exchange.verdict()), verdict);
        QCOMPARE(exchange.exceptionCode(), exceptionCode);
        QCOMPARE(exchange.problem(), problem);
        QCOMPARE(exchange.reply(), reply);
    }

    // The response time counts from when the request has left the wire: 8 bytes at 9600 take 8.3 ms.
    void noAnswerAfterTheResponseTime() {
        RtuTiming timing;
        timing.responseMs = 300;
        RtuExchange exchange(ReadOne, timing, 1000, 9600);
        QCOMPARE(exchange.leftWireMs(), 1009);
        QCOMPARE(exchange.waitMs(1000), 309);
        QCOMPARE(exchange.advance(1308), State::Incomplete);
        QCOMPARE(exchange.advance(1309), State::TimedOut);
        QCOMPARE(exchange.verdict(), Verdict::NoAnswer);
        QCOMPARE(exchange.problem(), QStringLiteral("无应答"));
        // A reply that comes after that is not taken.
        QCOMPARE(exchange.feed(Framed("01030200FA"), 1310), State::TimedOut);
        QVERIFY(exchange.reply().isEmpty());
    }

    // Gaps below the byte time-out do not end the reply; one above it does, long before the
    // overall deadline.
    void cutOffReplyEndsAtTheByteTimeout() {
        RtuTiming timing;
        timing.byteMs = 100;
        const RtuExchange exchange =
            Run(ReadAll, {{5, ReadAllReply.left(8)}, {95, ReadAllReply.mid(8, 4)}}, 10000, timing);
        QCOMPARE(exchange.state(), State::TimedOut);
        QCOMPARE(exchange.verdict(), Verdict::CutOff);
        QCOMPARE(exchange.problem(), QStringLiteral("应答不完整 (12 字节)"));
        RtuExchange timed(ReadAll, timing, 0);
        timed.feed(ReadAllReply.left(8), 5);
        QCOMPARE(timed.waitMs(5), 100);
        QCOMPARE(timed.advance(104), State::Incomplete);
        QCOMPARE(timed.advance(105), State::TimedOut);
    }

    // A line that never goes quiet: a reply's worth of noise ends the exchange at once, and a slow
    // trickle that never trips the byte time-out ends at the awaited reply's length, never beyond.
    void streamCannotExtendTheExchange() {
        QList<Piece> noise;
        for (int ms = 1; ms < 5000; ++ms)
            noise.append({ms, QByteArray(1, char(0x55))});
        const RtuExchange flooded = Run(ReadAll, noise);
        QCOMPARE(flooded.state(), State::Complete);
        QCOMPARE(flooded.verdict(), Verdict::BadCrc);
        QCOMPARE(flooded.reply().size(), 21);

        QList<Piece> trickle;
        for (int ms = 1; ms < 50000; ms += 400)
            trickle.append({ms, QByteArray(1, char(0x01))}); // station 1 then function 01: another function
        RtuTiming timing;                                    // 300 ms response, 500 ms byte time-out
        const RtuExchange trickled = Run(ReadAll, trickle, 50000, timing);
        QCOMPARE(trickled.state(), State::Complete);
        QCOMPARE(trickled.verdict(), Verdict::BadCrc);
        QCOMPARE(trickled.reply().size(), 21);
    }

    // A reply that a serial server sends one byte per 50 ms segment is still arriving within its
    // length: only a silence of the byte time-out ends it, however long it takes in all.
    void replyOneBytePerSegmentIsTakenWhole() {
        QList<Piece> pieces;
        for (int i = 0; i < ReadAllReply.size(); ++i)
            pieces.append({5 + 50 * i, ReadAllReply.mid(i, 1)});
        const RtuExchange exchange = Run(ReadAll, pieces, 10000);
        QCOMPARE(exchange.state(), State::Complete);
        QCOMPARE(exchange.verdict(), Verdict::Reply);
        QCOMPARE(exchange.reply(), ReadAllReply);
    }

    // Bytes beyond the reply's length (a second copy of it) are not gathered, only counted.
    void gathersNoMoreThanTheReply() {
        RtuExchange exchange(ReadOne, {}, 0);
        const QByteArray reply = Framed("01030200FA");
        QCOMPARE(exchange.feed(reply + reply, 3), State::Complete);
        QCOMPARE(exchange.reply(), reply);
        QCOMPARE(exchange.surplus(), reply.size());
        QCOMPARE(exchange.waitMs(3), 0);
    }
};

QTEST_GUILESS_MAIN(tst_rtuexchange)
#include "tst_rtuexchange.moc"
