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
    env_.monitor.context = [this] {
        if (!oComm || !oComm->PortOpen()) return QString();
        const auto& line = oComm->lineSettings();
        return QStringLiteral("COM%1 %2").arg(line.Port).arg(BaudRateOfCode(line.BaudCode));
    };
    Monitor = new MonitorBox(ui->txtMonitor, env_.monitor, this);

    if (!env_.serial) {
        ownSerial_ = std::make_unique<QtSerialPComm>(nullptr, env_.roots);
        env_.serial = ownSerial_.get();
    }
    if (!env_.clock) env_.clock = &SystemClock::instance();
    Timer1 = env_.clock->newTimer(this);
    Timer1->setInterval(300);
    timerPCComm = env_.clock->newTimer(this);
    // The window's own tick handler is connected first, so it runs before a scanner's on a shared tick.
    connect(Timer1, &WinTimer::Timer, this, &frmMain::Timer1_Timer);
    ReplyTimeout = env_.clock->newTimer(this);
    connect(ReplyTimeout, &WinTimer::Timer, this, &frmMain::ReplyTimeout_Timer);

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
    return box.exec() == QMessageBox::Yes;
}

bool frmMain::AddDecoder(int id, std::function<void()> decoder) {
    if (id == CommandId::NoReplyAwaited || id == CommandId::ReplyOnlyLogged || Decoders.contains(id)) {
        qCritical("frmMain::AddDecoder: PendingCmd id %d is taken", id);
        Q_ASSERT_X(false, "frmMain::AddDecoder", "a PendingCmd id is taken");
        return false;
    }
    Decoders.insert(id, std::move(decoder));
    return true;
}

void frmMain::SetPendingCmd(qint32 id) {
    if (Awaiting)
        NextCmd = id;
    else
        PendingCmd = id;
}

void frmMain::SendCommand(const QString& text) {
    const auto frame = BuildFrame(text);
    if (!frame) return;
    if (!oComm->PortOpen()) {
        ShowMessage(tr("串口未打开!"));
        return;
    }
    const Request request{NextCmd.value_or(PendingCmd), *frame};
    NextCmd.reset();
    if (!Awaiting) {
        Transmit(request);
        return;
    }
    const bool queued = std::any_of(Queue.cbegin(), Queue.cend(), [&](const Request& waiting) {
        return waiting.id == request.id && waiting.frame == request.frame;
    });
    if (!queued) Queue.append(request);
}

void frmMain::Transmit(const Request& request) {
    PendingCmd = request.id;
    if (!oComm->SendData(request.frame)) return; // the port was lost instead: it says so in the monitor
    Sent = request;
    Awaiting = true;
    LastRequestBroadcast = request.frame.at(0) == 0;
    if (AllowMonitor) AppendMonitor(tr("发送: \r\n") + GetHEXString(request.frame));
    // From when the request has left the wire: one second plus the longest reply it can get.
    const auto& line = oComm->lineSettings();
    const int rate = BaudRateOfCode(line.BaudCode);
    const double bits = CharacterBits((line.ParityCode & SioMode::ParityMask) != SioMode::ParityNone,
                                      line.StopBitsCode == SioMode::Stop2 ? 2 : 1);
    ReplyTimeout->setInterval(ReplyTimeoutMs(rate, bits, LongestReplyLength(request.frame)) +
                              int(std::ceil(WireMs(request.frame.size(), rate, bits))));
    ReplyTimeout->start();
}

void frmMain::ExchangeDone(bool decoded) {
    Awaiting = false;
    if (!decoded && Sent && Sent->id == CommandId::TrendSample) emit TrendSampleUnanswered();
    NextCmd.reset();
    ReplyTimeout->stop();
    if (Queue.isEmpty() || !oComm->PortOpen()) return;
    // What came after the last take belongs to no request that is still awaited.
    oComm->GetData();
    Transmit(Queue.takeFirst());
}

void frmMain::CancelRequests() {
    Queue.clear();
    Sent.reset();
    Awaiting = false;
    NextCmd.reset();
    ReplyTimeout->stop();
}

void frmMain::AppendMonitor(const QString& text) {
    Monitor->append(text);
}

void frmMain::ReplyTimeout_Timer() {
    ReplyTimeout->stop();
    // A search that started meanwhile awaits nothing of its own here.
    if (PendingCmd != CommandId::NoReplyAwaited && AllowMonitor)
        AppendMonitor(NoReplyLine(ReplyTimeout->interval()));
    ExchangeDone(false);
}

void frmMain::oComm_OnComm() {
    if (PendingCmd == CommandId::NoReplyAwaited) return;
    Timer1->stop();
    Timer1->start();
}

void frmMain::Timer1_Timer() {
    Timer1->stop();
    if (PendingCmd != CommandId::NoReplyAwaited) ProcessReply();
}

void frmMain::ProcessReply() {
    if (PendingCmd == CommandId::NoReplyAwaited) return;
    RecvBuf = oComm->GetData();
    const bool awaited = Awaiting;
    // Fewer than 3 bytes never pass the check. A bad take is shown, but it is no reply; it ends the
    // exchange all the same.
    if (!CheckCRC(RecvBuf, int(RecvBuf.size()))) {
        if (AllowMonitor && !RecvBuf.isEmpty()) {
            AppendMonitor(BadTakeLine(RecvBuf));
            // Every module on the line answers station 0: their replies overlap.
            if (LastRequestBroadcast)
                AppendMonitor(tr("（请求发往站 0，即广播地址：线上似乎有多个模块同时应答，应答互相冲突。"
                                 "请只接一个模块，或在“地址”框中填写模块自己的站地址。）"));
        }
        if (awaited && !RecvBuf.isEmpty()) ExchangeDone(false);
        return;
    }
    // A frame is judged against the request that went out last under the pending id: one from another
    // station, of another function or with another register count (a late reply to an earlier
    // request) is named, and not decoded under this request's id.
    const QString problem =
        Sent && Sent->id == PendingCmd ? RtuExchange::ProblemOf(Sent->frame, RecvBuf) : QString();
    // A Modbus exception reply (function code with bit 7 set) carries no register data.
    const bool exceptionReply = IsExceptionReply(RecvBuf);
    const auto decoder = Decoders.constFind(PendingCmd);
    const bool decoded = !exceptionReply && problem.isEmpty() && decoder != Decoders.constEnd();
    if (decoded) (*decoder)();
    if (AllowMonitor) {
        AppendMonitor(tr("接收: \r\n") + GetHEXString(RecvBuf));
        if (!problem.isEmpty())
            AppendMonitor(problem);
        else if (exceptionReply)
            AppendMonitor(ExceptionLine(RecvBuf));
    }
    // The next request goes out once this reply is decoded and logged under its own id.
    if (awaited) ExchangeDone(decoded);
}

std::optional<quint8> frmMain::RecvByte(int index) const {
    if (index < 0 || index >= RecvBuf.size() - 2) return std::nullopt;
    return quint8(RecvBuf[index]);
}

std::optional<quint16> frmMain::RecvWord(int highIndex) const {
    const auto high = RecvByte(highIndex), low = RecvByte(highIndex + 1);
    if (!high || !low) return std::nullopt;
    return quint16(*high * 256 + *low);
}

std::optional<qint16> frmMain::RecvInt16(int highIndex) const {
    const auto high = RecvByte(highIndex), low = RecvByte(highIndex + 1);
    if (!high || !low) return std::nullopt;
    float value = 0;
    byte_to_Integer(value, *high, *low);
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
    if (!prefix || *prefix != QLatin1String("00") || BroadcastAgreed) return prefix;
    if (!Ask(tr("“地址”框中的站地址是 "
                "0，即广播地址：线上的每一个模块都会执行“%1”，不论它自己的站地址是多少。\n"
                "仍要发送吗？（本次运行中不再询问）")
                 .arg(what),
             tr("发往所有模块")))
        return std::nullopt;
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
        ShowMessage(tr("%1的值“%2”超出范围（%3 到 %4），命令未发送。")
                        .arg(where, Quoted(text), FormatNumber(float(-32768 / scale), locale),
                             FormatNumber(float(32767 / scale), locale)));
    }
    return word;
}
