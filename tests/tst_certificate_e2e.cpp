// krt6080e-cli records show SN --pdf FILE: one A4 page per record with the unit's facts and its
// eight channels, in the output language, Chinese with its font embedded; read back by poppler's
// pdftotext, pdffonts and pdftoppm. A certificate that cannot be written leaves no file.
#include "CliRun.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A poppler tool's standard output; nothing when it failed.
std::optional<QString> Poppler(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class tst_certificate_e2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm", "pdfinfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils is not installed (scripts/install-deps)");
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("records.sqlite");
        QVERIFY(QFile::copy(QStringLiteral(KRT_FIXTURES "/records-v1.sqlite"), db_));
        QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    }

    void pages_data();
    void pages();
    void notWrittenLeavesNothing();

private:
    QTemporaryDir dir_;
    QString db_;
};

void tst_certificate_e2e::pages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("zh") << "zh"
                        << QStringList{"KRT6080E 校准证书",
                                       "KRT-0101",
                                       "4711",
                                       "李工",
                                       "bench-1",
                                       "通道",
                                       "调试后读数",
                                       "CH8",
                                       "25.00",
                                       "结果: 通过",
                                       "krt6080e-cli 1.0",
                                       "站地址 5，19200 波特，校验 NONE"};
    QTest::newRow("en") << "en"
                        << QStringList{"KRT6080E calibration certificate",
                                       "KRT-0101",
                                       "4711",
                                       "李工",
                                       "Channel",
                                       "As left",
                                       "CH8",
                                       "Result: passed",
                                       "Offset written",
                                       "krt6080e-cli 1.0",
                                       "station 5, 19200 baud, parity NONE"};
}

// KRT-0101 has two records: two pages, each whole, its fonts embedded.
void tst_certificate_e2e::pages() {
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    const QString pdf = dir_.filePath("certificate-" + language + ".pdf");
    const CliRun run =
        CliRun::run({"records", "show", "KRT-0101", "--db", db_, "--pdf", pdf, "--lang", language}, QString(),
                    60000, {"QT_QPA_PLATFORM"}); // no display needed
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(Poppler("pdfinfo", {pdf}).value_or(QString()).contains(QRegularExpression("Pages:\\s+2\\n")),
             "two pages");
    QVERIFY(Poppler("pdfinfo", {pdf})
                .value_or(QString())
                .contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")));
    const QString text = Poppler("pdftotext", {"-layout", pdf, "-"}).value_or(QString());
    for (const QString& expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
    QCOMPARE(text.count(QStringLiteral("KRT-0101")), 2);
    // Every font is embedded; the Chinese text's own font among them.
    const QStringList fonts =
        Poppler("pdffonts", {pdf}).value_or(QString()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts)
        QVERIFY2(font.contains(QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")) &&
                     font.section(QRegularExpression("\\s+"), -5, -5) == QLatin1String("yes"),
                 qPrintable(font));
    if (language == "zh")
        QVERIFY2(fonts.join(u'\n').contains(QStringLiteral("Sung"), Qt::CaseInsensitive),
                 qPrintable(fonts.join(u'\n')));
    // And drawn: the page as a picture has its text and table in ink.
    const QString png = dir_.filePath("page-" + language);
    QVERIFY(Poppler("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, png}));
    const QImage page(png + ".png");
    QVERIFY(!page.isNull());
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(ink > page.width() * page.height() / 100, qPrintable(QString::number(ink)));
}

// No such unit, or a file that cannot be made: exit 7, nothing written, an old file kept.
void tst_certificate_e2e::notWrittenLeavesNothing() {
    const QString old = dir_.filePath("old.pdf");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    const CliRun none = CliRun::run({"records", "show", "NOPE", "--db", db_, "--pdf", old}, QString());
    QCOMPARE(none.exitCode, 7);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    const QString missing = dir_.filePath("missing/cert.pdf");
    const CliRun nowhere =
        CliRun::run({"records", "show", "KRT-0101", "--db", db_, "--pdf", missing}, QString());
    QCOMPARE(nowhere.exitCode, 7);
    QVERIFY2(nowhere.err.contains(missing), qPrintable(nowhere.err));
    QVERIFY(!QFile::exists(missing));
}

QTEST_MAIN(tst_certificate_e2e)
#include "tst_certificate_e2e.moc"
