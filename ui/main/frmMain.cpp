/*
 * Builds the main window and gives the command panels one way to send requests, read replies and
 * question the user. A command sets its reply id with SetPendingCmd and then sends; both go to the
 * RequestCycle, which later runs the decoder registered under that id. Decoders read the cycle's
 * current take through the Recv functions, which return nothing for a position outside the data.
 * The input helpers show their own message and return nothing, so a caller only has to stop.
 */
#include "ui/main/frmMain.h"

#include "BuildSettings.h"
#include "codec/Codec.h"
#include "codec/NumberText.h"
#include "codec/ReplyFeedback.h"
#include "serial/Global.h"
#include "serial/QtSerialPComm.h"
#include "serial/cComm.h"
#include "ui/main/CommandFrames.h"
#include "ui/splash/AppSetup.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

frmMain::frmMain(frmMainEnv env, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), ui(std::make_unique<Ui::frmMain>()) {
    ui->setupUi(this);
    ApplyPointSizes(this);
    setWindowTitle(
        tr("KRT6080E 热敏电阻变送器 调试软件 %1 V1.0").arg(QLatin1String(BuildSettings::MakerUrl)));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // Evaluated on each call, so it follows the port's current settings; the null check covers
    // calls made before oComm exists.
    env_.monitor.context = [this] {
        if (!oComm || !oComm->PortOpen()) return QString();
        const auto& line = oComm->lineSettings();
        return QStringLiteral("COM%1 %2").arg(line.Port).arg(BaudRateOfCode(line.BaudCode));
    };
    Monitor = new MonitorBox(ui->txtMonitor, env_.monitor, this);

    // ownSerial_ holds only a port created here; one passed in through env stays with the caller.
    if (!env_.serial) {
        ownSerial_ = std::make_unique<QtSerialPComm>(nullptr, env_.roots);
        env_.serial = ownSerial_.get();
    }
    if (!env_.clock) env_.clock = &SystemClock::instance();
    Timer1 = env_.clock->newTimer(this);
    Timer1->setInterval(300);
    timerPCComm = env_.clock->newTimer(this);
    // The cycle's tick handler is connected first, so it runs before a scanner's on a shared tick.
    Cycle = new RequestCycle(*env_.clock, Timer1, this);
    connect(Cycle, &RequestCycle::MonitorLine, this, &frmMain::AppendMonitor);
    // Only the trend sample's failure is passed on; for other ids the signal ends here.
    connect(Cycle, &RequestCycle::Unanswered, this, [this](qint32 id) {
        if (id == CommandId::TrendSample) emit TrendSampleUnanswered();
    });
    connect(Cycle, &RequestCycle::LineFlooded, this, &frmMain::LineFlooded);

    // These register their decoders through AddDecoder, which forwards to Cycle, so Cycle must
    // already exist.
    SetupTemperatures(*this);
    SetupNtcResistances(*this);
    SetupOffsets(*this);
    SetupBValues(*this);
    SetupModuleSettings(*this);
    SetupSearch();
    SetupTrend(*this);
    Form_Load();
}

void frmMain::ShowMessage(const QString& text, const QString& title, QMessageBox::Icon icon, QWidget* over) {
    if (!over) over = this;
    if (env_.showMessage) {
        env_.showMessage(text, title, icon, over);
        return;
    }
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    QMessageBox::Ok, over);
    box.exec();
}

bool frmMain::Ask(const QString& text, const QString& title, QWidget* over) {
    if (!over) over = this;
    if (env_.ask) return env_.ask(text, title, over);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, over);
    box.setDefaultButton(QMessageBox::No);
    // Anything but Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

bool frmMain::AddDecoder(int id, std::function<void()> decoder) {
    return Cycle->AddDecoder(id, std::move(decoder));
}

void frmMain::SetPendingCmd(qint32 id) {
    Cycle->SetPendingCmd(id);
}

void frmMain::SendCommand(const QString& text) {
    // Text that does not convert to a frame is dropped without a message here; only a closed port
    // is reported.
    if (Cycle->Send(text) == RequestCycle::SendResult::PortClosed) ShowMessage(tr("串口未打开!"));
}

void frmMain::CancelRequests() {
    // Cancelled requests emit no Unanswered, so a dropped trend sample brings no
    // TrendSampleUnanswered either.
    Cycle->Cancel();
}

void frmMain::AppendMonitor(const QString& text) {
    Monitor->append(text);
}

bool frmMain::TrendSamplePending() const {
    // Turns false at the time-out, although a late reply can still be decoded afterwards.
    return Cycle->Pending(CommandId::TrendSample);
}

std::optional<quint8> frmMain::RecvByte(int index) const {
    const QByteArray& take = Cycle->RecvBuf;
    // The last two bytes are the CRC: a 7-byte take gives indexes 0 to 4. In a take of two bytes
    // or fewer no index passes.
    if (index < 0 || index >= take.size() - 2) return std::nullopt;
    return quint8(take[index]);
}

std::optional<quint16> frmMain::RecvWord(int highIndex) const {
    const auto high = RecvByte(highIndex), low = RecvByte(highIndex + 1);
    if (!high || !low) return std::nullopt;
    // High byte first: 0x01 and 0x02 give 258.
    return quint16(*high * 256 + *low);
}

std::optional<qint16> frmMain::RecvInt16(int highIndex) const {
    const auto high = RecvByte(highIndex), low = RecvByte(highIndex + 1);
    if (!high || !low) return std::nullopt;
    float value = 0;
    byte_to_Integer(value, *high, *low);
    // A float holds every 16-bit integer exactly, so the detour loses nothing.
    return qint16(value);
}

namespace {
// A typed text as a message shows it: long texts are cut.
QString Quoted(const QString& text) {
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}
} // namespace

std::optional<QString> frmMain::StationOrWarn() {
    const auto prefix = StationPrefix(ui->Slaveaddr->text());
    if (!prefix)
        ShowMessage(
            tr("“地址”框中的站地址“%1”不是有效的整数，命令未发送。").arg(Quoted(ui->Slaveaddr->text())));
    return prefix;
}

std::optional<QString> frmMain::StationForWriteOrAsk(const QString& what) {
    auto prefix = StationOrWarn();
    // Only station 0 needs consent, and one yes covers later writes while this window lives.
    if (!prefix || *prefix != QLatin1String("00") || BroadcastAgreed) return prefix;
    if (!Ask(tr("“地址”框中的站地址是 "
                "0，即广播地址：线上的每一个模块都会执行“%1”，不论它自己的站地址是多少。\n"
                "仍要发送吗？（本次运行中不再询问）")
                 .arg(what),
             tr("发往所有模块")))
        return std::nullopt;
    // Set only after a yes, so a refusal leaves the question to be asked again next time.
    BroadcastAgreed = true;
    return prefix;
}

std::optional<quint16> frmMain::RegisterWordOrWarn(const QString& text, double scale, const QString& where) {
    const auto number = ParseDecimal(text);
    if (!number) {
        ShowMessage(tr("%1的值“%2”不是数字，命令未发送。").arg(where, Quoted(text)));
        return std::nullopt;
    }
    const auto word = ToRegisterWord(*number * scale);
    if (!word) {
        const QLocale locale;
        // The limits are scaled back to the unit typed: a scale of 10 shows -3276.8 to 3276.7. The
        // empty word is then returned below.
        ShowMessage(tr("%1的值“%2”超出范围（%3 到 %4），命令未发送。")
                        .arg(where, Quoted(text), FormatNumber(float(-32768 / scale), locale),
                             FormatNumber(float(32767 / scale), locale)));
    }
    return word;
}
