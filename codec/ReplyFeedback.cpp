/*
 * Words the outcome of an exchange as one line of Chinese text and works out how long to wait for
 * a reply. The functions keep no state; ExceptionLine() builds on ExceptionName(), and byte values
 * are shown through the codec's hex helpers.
 */
#include "codec/ReplyFeedback.h"

#include "codec/Codec.h"
#include "codec/NumberText.h"
#include <QCoreApplication>

namespace {
// Gives the free functions below a translation context, since tr() needs a class to belong to.
struct FeedbackText {
    Q_DECLARE_TR_FUNCTIONS(FeedbackText)
};
} // namespace

#include <cmath>

QString ExceptionName(int code) {
    switch (code) {
    case 0x01:
        return FeedbackText::tr("非法功能");
    case 0x02:
        return FeedbackText::tr("非法数据地址");
    case 0x03:
        return FeedbackText::tr("非法数据值");
    case 0x04:
        return FeedbackText::tr("从站设备故障");
    case 0x05:
        return FeedbackText::tr("确认");
    case 0x06:
        return FeedbackText::tr("从站设备忙");
    case 0x07:
        return FeedbackText::tr("否定确认");
    case 0x08:
        return FeedbackText::tr("存储奇偶性差错");
    case 0x0A:
        return FeedbackText::tr("网关路径不可用");
    case 0x0B:
        return FeedbackText::tr("网关目标设备响应失败");
    default:
        return FeedbackText::tr("未知异常");
    }
}

bool IsExceptionReply(const QByteArray& frame) {
    // The size test comes first because byte 1 is read; 0x83, for example, is function 03 with bit
    // 7 set.
    return frame.size() >= 2 && (quint8(frame[1]) & 0x80);
}

QString ExceptionLine(const QByteArray& frame) {
    // -1 matches no case in ExceptionName(), so the name falls to its default.
    if (frame.size() < 5) return FeedbackText::tr("异常: ") + ExceptionName(-1);
    const int code = quint8(frame[2]);
    return FeedbackText::tr("异常 %1: %2").arg(HexByte(code), ExceptionName(code));
}

QString BadTakeLine(const QByteArray& take) {
    QString line = FeedbackText::tr("校验错误: ") + GetHEXString(take.left(BadTakeShownBytes));
    if (take.size() > BadTakeShownBytes) line += FeedbackText::tr(" … (共 %1 字节)").arg(take.size());
    return line;
}

int ReplyTimeoutMs(int baudRate, double characterBits, int replyBytes, int responseMs) {
    // The 1e-9 keeps a rounding error just above a whole number from adding a millisecond. Eight
    // bytes of 10 bits at 9600 take 8.33 ms, so 1000 becomes 1009.
    return responseMs + int(std::ceil(WireMs(replyBytes, baudRate, characterBits) - 1e-9));
}

QString NoReplyLine(int timeoutMs) {
    return FeedbackText::tr("无应答 (%1 ms)").arg(timeoutMs);
}
