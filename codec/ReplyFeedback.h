// What the monitor says about an exchange beyond the frames themselves: a Modbus exception reply by
// name, a take that is not a frame, and how long to wait for a reply before saying there was none.
// Stateless, so the window and a command-line tool word these the same way.
#pragma once

#include "codec/RtuExchange.h"

#include <QByteArray>
#include <QString>

// A bad take is shown with at most this many bytes; the rest is counted.
inline constexpr int BadTakeShownBytes = 256;

// The Chinese name of a Modbus exception code; "未知异常" for a code Modbus does not define.
QString ExceptionName(int code);

// True when a frame's function code has bit 7 set (the frame has at least 2 bytes).
bool IsExceptionReply(const QByteArray& frame);

// "异常 03: 非法数据值" for an exception reply; the code is byte 2, which a frame of fewer than
// 5 bytes does not hold (it then reads "异常: 未知异常").
QString ExceptionLine(const QByteArray& frame);

// "校验错误: " and the take's hex text; a take longer than BadTakeShownBytes is cut, with its length.
QString BadTakeLine(const QByteArray& take);

// Milliseconds to wait for a reply of at most replyBytes: responseMs (one second unless the module has
// shown it needs longer) plus its wire time at the rate, rounded up. A rate of 0 or less (unknown)
// counts as responseMs alone.
int ReplyTimeoutMs(int baudRate, double characterBits, int replyBytes, int responseMs = 1000);

// "无应答 (1000 ms)".
QString NoReplyLine(int timeoutMs);
