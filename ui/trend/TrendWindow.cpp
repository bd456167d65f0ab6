/*
 * Builds the trend window and carries each sample from the sampler to the recording, the plot and
 * the channel panel. The sampler is given the store that the chart and the panel's statistics
 * read, so the three work on one set of samples. On each sample signal the window first writes to
 * the CSV file if one is open, then redraws the chart and refreshes the panel; the status line
 * follows the sampler's separate count signal. Samples that reach no file are counted, and closing
 * asks for confirmation while that count is above zero.
 */
#include "ui/trend/TrendWindow.h"

#include "record/SettingsStore.h"
#include "record/WholeFile.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Fills a small square with the channel's plot colour, so that the check boxes double as the
// chart's legend.
QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

// The sampler takes its clock and time from env_, not from the parameter, which has been moved
// from by then. This relies on env_ and store_ being declared before sampler_ in the class, since
// members are initialised in declaration order.
TrendWindow::TrendWindow(TrendSource* source, TrendWindowEnv env, QWidget* parent)
    : QWidget(parent, Qt::Window), env_(std::move(env)), sampler_(source, &store_, env_.clock, env_.wallMs),
      chart_(new TrendChart(store_)) {
    setWindowTitle(tr("KRT6080E 温度趋势"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 620);

    interval_ = new QComboBox;
    for (int seconds : TrendSampler::IntervalSeconds)
        interval_->addItem(tr("%1 秒").arg(seconds), seconds);
    sample_ = new QPushButton(tr("开始采样"));
    record_ = new QPushButton(tr("开始记录"));
    export_ = new QPushButton(tr("导出图片"));
    auto* spanGroup = new QButtonGroup(this);
    // The order must match the TrendSpan values: the index becomes the button's id, and the click
    // handler casts that id back to TrendSpan.
    const QString spanTexts[] = {tr("10 分钟"), tr("1 小时"), tr("全部")};
    for (size_t i = 0; i < spans_.size(); ++i) {
        spans_[i] = new QRadioButton(spanTexts[i]);
        spanGroup->addButton(spans_[i], int(i));
    }
    spans_[size_t(TrendSpan::TenMinutes)]->setChecked(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("间隔:")));
    bar->addWidget(interval_);
    bar->addWidget(sample_);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(tr("显示:")));
    for (QRadioButton* button : spans_)
        bar->addWidget(button);
    bar->addStretch();
    bar->addWidget(record_);
    bar->addWidget(export_);

    auto* panel = new QGroupBox(tr("通道（最小/最大/平均：显示范围内）"));
    auto* grid = new QGridLayout(panel);
    const QString headers[] = {tr("通道"), tr("当前"), tr("最小"), tr("最大"), tr("平均")};
    for (int column = 0; column < 5; ++column)
        grid->addWidget(new QLabel(headers[column]), 0, column, column ? Qt::AlignRight : Qt::AlignLeft);
    for (int c = 0; c < TrendChannels; ++c) {
        ChannelRow& row = rows_[size_t(c)];
        row.shown = new QCheckBox(QStringLiteral("CH%1").arg(c + 1));
        row.shown->setIcon(Swatch(TrendChart::ChannelColour(c)));
        row.shown->setChecked(true);
        // Connected after setChecked(true), so the handler runs only for later changes and not
        // while the panel is being built.
        connect(row.shown, &QCheckBox::toggled, this, [this, c](bool on) { chart_->setChannelShown(c, on); });
        grid->addWidget(row.shown, c + 1, 0);
        int column = 1;
        // Same order as headers[1] to headers[4]; row 0 holds the headers, so channel 0 (CH1)
        // fills grid row 1, columns 1 to 4.
        for (QLabel** label : {&row.last, &row.min, &row.max, &row.mean}) {
            *label = new QLabel(QStringLiteral("—"));
            (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*label)->setMinimumWidth(52);
            grid->addWidget(*label, c + 1, column++);
        }
    }
    // The empty row below the last channel takes the spare height and keeps the channel rows
    // together at the top.
    grid->setRowStretch(TrendChannels + 1, 1);

    status_ = new QLabel;
    auto* middle = new QHBoxLayout;
    middle->addWidget(chart_, 1);
    middle->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(middle, 1);
    layout->addWidget(status_);

    // Connected after the items are added: the first addItem makes an item current, and that
    // change must not reach the sampler as a choice by the user.
    connect(interval_, &QComboBox::currentIndexChanged, this,
            [this] { sampler_.setInterval(interval_->currentData().toInt()); });
    connect(sample_, &QPushButton::clicked, this, &TrendWindow::toggleSampling);
    connect(record_, &QPushButton::clicked, this, &TrendWindow::toggleRecording);
    connect(export_, &QPushButton::clicked, this, &TrendWindow::exportPicture);
    // idClicked comes only from a user's click, so checking a span button from code does not
    // change the chart's span. The panel is updated too, because its minimum, maximum and mean
    // cover the visible range.
    connect(spanGroup, &QButtonGroup::idClicked, this, [this](int id) {
        chart_->setSpan(TrendSpan(id));
        updatePanel();
    });
    connect(&sampler_, &TrendSampler::sampled, this, &TrendWindow::sampled);
    connect(&sampler_, &TrendSampler::countsChanged, this, &TrendWindow::updateStatus);
    updateStatus();
}

TrendWindow::~TrendWindow() = default;

void TrendWindow::sampled(const TrendSample& sample) {
    if (!csv_.isOpen()) ++unrecorded_;
    // With no file open a default Result stands in for the write, so a sample is counted as
    // unrecorded once, either above or in this branch.
    if (const auto written = csv_.isOpen() ? csv_.write(sample) : Result<>(); !written) {
        ++unrecorded_;
        const QString text = tr("写入记录文件“%1”失败：%2。记录已停止，曲线照常继续。")
                                 .arg(QDir::toNativeSeparators(csv_.fileName()), written.why());
        // The file is closed and the button reset before the warning: a message box runs its own
        // event loop, and samples arriving meanwhile must find recording already stopped.
        csv_.close();
        record_->setText(tr("开始记录"));
        warn(text);
    }
    chart_->setToleranceBand(sample.decimals == 2);
    chart_->refresh();
    updatePanel();
}

void TrendWindow::toggleSampling() {
    if (sampler_.isRunning())
        sampler_.stop();
    else
        sampler_.start();
    // The text is taken from the sampler's state after the call, so the button shows what is
    // really running.
    sample_->setText(sampler_.isRunning() ? tr("停止采样") : tr("开始采样"));
}

// Recording covers samples from now on; those already in the store are not written and stay in
// unrecorded_, which is never reset. After 5 samples without a file and 20 recorded ones, closing
// still asks about 5.
void TrendWindow::toggleRecording() {
    if (csv_.isOpen()) {
        csv_.close();
        record_->setText(tr("开始记录"));
        updateStatus();
        return;
    }
    const QString path =
        askPath(env_.csvPath, tr("开始记录"), QStringLiteral(".csv"), tr("CSV 文件 (*.csv)"));
    if (path.isEmpty()) return;
    if (const auto opened = csv_.open(path); !opened) {
        warn(tr("无法写入记录文件“%1”：%2。没有开始记录，曲线照常继续。")
                 .arg(QDir::toNativeSeparators(path), opened.why()));
        return;
    }
    record_->setText(tr("停止记录"));
    updateStatus();
}

void TrendWindow::exportPicture() {
    const QString path =
        askPath(env_.pngPath, tr("导出图片"), QStringLiteral(".png"), tr("PNG 图片 (*.png)"));
    if (path.isEmpty()) return;
    // The picture is encoded in memory first, so the file is written by a single call whose error
    // can be reported.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chart_->picture().save(&buffer, "PNG");
    if (const auto written = WriteWholeFile(path, png); !written)
        warn(tr("无法保存图片“%1”：%2。").arg(QDir::toNativeSeparators(path), written.why()));
}

// Returns an empty string when the user cancels, which both callers take as "do nothing". An
// injected function replaces the dialog and gets the same proposed name.
QString TrendWindow::askPath(const std::function<QString(const QString&)>& injected, const QString& title,
                             const QString& suffix, const QString& filter) {
    const QString proposed = SaveProposal(
        tr("温度趋势"),
        QDateTime::fromMSecsSinceEpoch(env_.wallMs ? env_.wallMs() : QDateTime::currentMSecsSinceEpoch()),
        suffix);
    const QString path =
        injected ? injected(proposed) : QFileDialog::getSaveFileName(this, title, proposed, filter);
    RememberSaveFolder(path);
    return path;
}

void TrendWindow::closeEvent(QCloseEvent* event) {
    const QString question =
        tr("有 %1 个样本没有记录到文件，关闭窗口后它们就没有了。\n仍要关闭吗？（可先点“导出图片”保存曲线）")
            .arg(unrecorded_);
    if (unrecorded_ > 0 &&
        !(env_.ask ? env_.ask(question)
                   : QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No) == QMessageBox::Yes)) {
        // Ignoring the event keeps the window and its samples. Accepting it deletes the window,
        // store included, because of WA_DeleteOnClose.
        event->ignore();
        return;
    }
    event->accept();
}

void TrendWindow::updatePanel() {
    const auto [from, to] = chart_->visibleRange();
    const QLocale locale;
    // The newest sample sets the decimals for the whole range. The mean gets one more: with 1
    // decimal, a minimum reads 20.5 and a mean 20.53.
    const int decimals = store_.isEmpty() ? 1 : store_.last().decimals;
    auto number = [&](double v, int d) { return locale.toString(v, 'f', d); };
    for (int c = 0; c < TrendChannels; ++c) {
        ChannelRow& row = rows_[size_t(c)];
        // The dash stays when there is no sample yet, or when the newest one has neither a value
        // nor a fault for this channel. This column ignores the visible range.
        QString last = QStringLiteral("—");
        if (!store_.isEmpty()) {
            const TrendSample& s = store_.last();
            if (s.hasValue(c))
                last = number(s.value[size_t(c)], s.decimals);
            else if (s.isFault(c))
                last = tr("错误");
        }
        row.last->setText(last);
        // The statistics skip NaN gaps, so a count of zero means no value in the range, and the
        // dashes keep the unset results from being shown as readings.
        const TrendStats stats = store_.stats(c, from, to);
        row.min->setText(stats.count ? number(stats.min, decimals) : QStringLiteral("—"));
        row.max->setText(stats.count ? number(stats.max, decimals) : QStringLiteral("—"));
        row.mean->setText(stats.count ? number(stats.mean, decimals + 1) : QStringLiteral("—"));
    }
}

void TrendWindow::updateStatus() {
    QString text = tr("样本 %1　丢弃 %2　无应答 %3")
                       .arg(store_.size())
                       .arg(sampler_.dropped())
                       .arg(sampler_.unanswered());
    if (csv_.isOpen()) text += tr("　记录到 %1").arg(QDir::toNativeSeparators(csv_.fileName()));
    // Without a portOpen function the port is taken as open and the hint is left out.
    if (env_.portOpen && !env_.portOpen()) text += tr("　串口未打开，无法采样：请在主窗口打开串口");
    status_->setText(text);
}

void TrendWindow::warn(const QString& text) {
    if (env_.warn)
        env_.warn(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}
