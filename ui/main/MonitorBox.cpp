#include "ui/main/MonitorBox.h"

#include "record/SettingsStore.h"
#include "record/WholeFile.h"
#include "translations/Language.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {
const QString ShowTimesKey = QStringLiteral("Monitor/ShowTimes");
const QString TimeFormat = QStringLiteral("HH:mm:ss.zzz");
#ifdef Q_OS_WIN
constexpr char LineEnd[] = "\r\n"; // what a text file holds there
#else
constexpr char LineEnd[] = "\n";
#endif

// A block's user state holds the time its line was logged (milliseconds of the day) and whether
// that time is shown in front of it; -1 for text the monitor did not log (start-up text, CLR).
constexpr int TimeShown = 1 << 28;

int BlockState(const QDateTime& time, bool shown) {
    return time.time().msecsSinceStartOfDay() | (shown ? TimeShown : 0);
}

QString TimeOfState(int state) {
    return QTime::fromMSecsSinceStartOfDay(state & (TimeShown - 1)).toString(TimeFormat);
}

// The first line of a session file and of a saved log: the language its texts are in.
QString LanguageLine() {
    return MonitorBox::tr("语言: %1").arg(LanguageCode(CurrentLanguage()));
}
} // namespace

MonitorBox::MonitorBox(QPlainTextEdit* box, MonitorEnv env, QObject* parent)
    : QObject(parent), box_(box), env_(std::move(env)) {
    if (!env_.now) env_.now = [] { return QDateTime::currentDateTime(); };
    if (!env_.askSavePath)
        env_.askSavePath = [this](const QString& proposed) {
            return QFileDialog::getSaveFileName(box_->window(), tr("保存日志"), proposed,
                                                tr("文本文件 (*.txt *.log);;所有文件 (*)"));
        };
    if (!env_.openFolder) env_.openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (env_.logFolder.isEmpty()) env_.logFolder = SessionLog::DefaultFolder();

    // Undo would keep every line ever logged; the cap drops the oldest (the last block is the empty
    // line after the last line break).
    box_->setUndoRedoEnabled(false);
    box_->setMaximumBlockCount(MaxLines + 1);
    showTimes_ = SettingsStore().value(ShowTimesKey).toBool();

    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = createContextMenu(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(box_->viewport()->mapToGlobal(pos));
    });

    // What the box already shows is where the session starts: its lines get the start time.
    const QDateTime start = env_.now();
    for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty()) block.setUserState(BlockState(start, false));

    if (!env_.sessionFile) return;
    if (const auto opened = log_.open(env_.logFolder, start); !opened) {
        fileFailed_ = true;
        append(tr("无法写入日志文件夹 %1: %2，本次会话不保存日志文件")
                   .arg(QDir::toNativeSeparators(env_.logFolder), opened.why()));
        return;
    }
    toFile(LanguageLine(), start);
    for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next())
        if (block.next().isValid() || !block.text().isEmpty()) toFile(block.text(), start);
}

void MonitorBox::append(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    normalized.replace(QChar::ParagraphSeparator, u'\n');
    const QStringList lines = normalized.split(u'\n');
    const QDateTime time = env_.now();
    const QString prefix = showTimes_ ? time.toString(TimeFormat) + u' ' : QString();
    QString shown;
    for (const QString& line : lines)
        shown += prefix + line + u'\n';

    // One insertion at the end: the cost of a line does not depend on the length of the log.
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlock block = cursor.block();
    cursor.insertText(shown);
    const int state = BlockState(time, showTimes_);
    for (qsizetype i = 0; i < lines.size() && block.isValid(); ++i, block = block.next())
        if (block.userState() < 0) block.setUserState(state);
    box_->moveCursor(QTextCursor::End);
    for (const QString& line : lines)
        toFile(line, time);
}

void MonitorBox::toFile(const QString& line, const QDateTime& time) {
    if (fileFailed_ || !log_.isOpen()) return;
    QString entry = time.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(TimeFormat) + u' ';
    const QString context = env_.context ? env_.context() : QString();
    if (!context.isEmpty()) entry += u'[' + context + QStringLiteral("] ");
    const auto written = log_.write(entry + line);
    if (written) return;
    fileFailed_ = true;
    append(tr("日志文件写入失败 %1: %2，此后不再写入")
               .arg(QDir::toNativeSeparators(log_.path()), written.why()));
}

void MonitorBox::clear() {
    box_->setPlainText(QStringLiteral(" "));
}

void MonitorBox::setShowTimes(bool on) {
    showTimes_ = on;
    SettingsStore().setValue(ShowTimesKey, on);
}

bool MonitorBox::save(const QString& path, QString* error) {
    QByteArray text = LanguageLine().toUtf8() + LineEnd;
    for (QTextBlock block = box_->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.next().isValid() && block.text().isEmpty()) break; // the empty line after the last break
        const int state = block.userState();
        if (state >= 0 && !(state & TimeShown)) text += TimeOfState(state).toUtf8() + ' ';
        text += block.text().toUtf8() + LineEnd;
    }
    const auto written = WriteWholeFile(path, text);
    if (!written && error) *error = written.why();
    return bool(written);
}

void MonitorBox::saveAs() {
    const QString path = env_.askSavePath(SaveProposal(tr("日志"), env_.now(), QStringLiteral(".txt")));
    if (path.isEmpty()) return;
    RememberSaveFolder(path);
    QString error;
    if (save(path, &error))
        append(tr("日志已保存: ") + QDir::toNativeSeparators(path));
    else
        append(tr("保存日志失败 %1: %2").arg(QDir::toNativeSeparators(path), error));
}

QMenu* MonitorBox::createContextMenu(const QPoint& pos) {
    QMenu* menu = box_->createStandardContextMenu(pos);
    menu->addSeparator();
    QAction* times = menu->addAction(tr("显示时间"));
    times->setCheckable(true);
    times->setChecked(showTimes_);
    connect(times, &QAction::toggled, this, &MonitorBox::setShowTimes);
    connect(menu->addAction(tr("保存日志…")), &QAction::triggered, this, &MonitorBox::saveAs);
    connect(menu->addAction(tr("清除")), &QAction::triggered, this, &MonitorBox::clear);
    connect(menu->addAction(tr("打开日志文件夹")), &QAction::triggered, this, [this] { openLogFolder(); });
    return menu;
}

// The path is logged as well: a desktop without a file manager may accept the request and show
// nothing.
void MonitorBox::openLogFolder() {
    const QString folder = QDir::toNativeSeparators(env_.logFolder);
    if (env_.openFolder(QUrl::fromLocalFile(env_.logFolder)))
        append(tr("日志文件夹：%1").arg(folder));
    else
        append(tr("没有可用的文件管理器，无法打开日志文件夹。日志文件夹是：%1").arg(folder));
}
