// The temperature trend window: sampling at a chosen interval through the main window's cycle, the
// plot, a panel with a check box, the last value and min / max / mean over the shown span per channel,
// recording to CSV and saving the plot as PNG.
#pragma once

#include "record/TrendCsv.h"
#include "ui/trend/TrendChart.h"
#include "ui/trend/TrendSampler.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the window takes from outside; left empty: the system clock and time, message and file dialogs,
// a question box, a port taken as open.
struct TrendWindowEnv {
    WinClock* clock = nullptr;
    std::function<qint64()> wallMs;
    std::function<void(const QString& text)> warn;
    // The file to write, proposed name given; empty when the user cancels.
    std::function<QString(const QString&proposed)> csvPath, pngPath;
    std::function<bool(const QString& text)> ask; // yes / no, no the default
    std::function<bool()> portOpen;
};

class TrendWindow : public QWidget {
    Q_OBJECT
public:
    explicit TrendWindow(TrendSource* source, TrendWindowEnv env = {}, QWidget* parent = nullptr);
    ~TrendWindow() override;

    const TrendStore& store() const { return store_; }
    TrendSampler& sampler() { return sampler_; }
    TrendChart& chart() { return *chart_; }

    struct ChannelRow {
        QCheckBox* shown;
        QLabel *last, *min, *max, *mean;
    };
    const ChannelRow& channelRow(int channel) const { return rows_[size_t(channel)]; }
    QComboBox* intervalBox() const { return interval_; }
    QPushButton* sampleButton() const { return sample_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* exportButton() const { return export_; }
    QRadioButton* spanButton(TrendSpan span) const { return spans_[size_t(span)]; }
    QLabel* statusLabel() const { return status_; }
    // Samples taken while nothing was recorded: closing the window loses them.
    int unrecordedSamples() const { return unrecorded_; }

    // The main window's port was opened or closed: the status says so.
    void portChanged() { updateStatus(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sampled(const TrendSample& sample);
    void toggleSampling();
    void toggleRecording();
    void exportPicture();
    void updatePanel();
    void updateStatus();
    void warn(const QString& text);
    QString askPath(const std::function<QString(const QString&)>& injected, const QString& title,
                    const QString& suffix, const QString& filter);

    TrendWindowEnv env_;
    TrendStore store_;
    TrendSampler sampler_;
    TrendCsv csv_;
    TrendChart* chart_;
    QComboBox* interval_;
    QPushButton *sample_, *record_, *export_;
    std::array<QRadioButton*, 3> spans_;
    std::array<ChannelRow, TrendChannels> rows_;
    QLabel* status_;
    int unrecorded_ = 0;
};
