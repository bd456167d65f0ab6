/*
 * Builds the Telnet frames that go to a serial server and takes apart the byte stream that comes
 * back. The parser is a state machine: its state, pending verb and partial subnegotiation outlive
 * each feed call, so one parser must see one connection's bytes in order. Escaping on the way out
 * and undoubling on the way in mirror each other, for line bytes and subnegotiation values alike.
 */
#include "serial/Telnet.h"

QByteArray Telnet::Bytes(std::initializer_list<quint8> bytes) {
    QByteArray out;
    for (quint8 b : bytes)
        out.append(char(b));
    return out;
}

QByteArray Telnet::Escaped(const char* data, qint64 size) {
    QByteArray out;
    out.reserve(size + 2);
    for (qint64 i = 0; i < size; ++i) {
        out.append(data[i]);
        if (quint8(data[i]) == Iac) out.append(char(Iac));
    }
    return out;
}

// Only the value is escaped, as the framing IACs must stay single. SetDataSize with the value byte
// 8 gives 255 250 44 2 8 255 240.
QByteArray Telnet::Command(quint8 command, const QByteArray& value) {
    QByteArray bytes = Bytes({Iac, Sb, ComPort, command});
    bytes += Escaped(value.constData(), value.size());
    bytes.append(char(Iac)).append(char(Se));
    return bytes;
}

TelnetParser::Parsed TelnetParser::feed(const QByteArray& bytes) {
    using namespace Telnet;
    Parsed out;
    out.data.reserve(bytes.size());
    // Byte 257 sets the flag, but the state stays Sub until the closing IAC, so the surplus never
    // ends up among the line bytes.
    const auto keepSub = [this](char byte) {
        if (sub_.size() < LongestSubnegotiation)
            sub_.append(byte);
        else
            subTooLong_ = true;
    };
    for (char byte : bytes) {
        const quint8 b = quint8(byte);
        switch (state_) {
        case State::Data:
            if (b == Iac)
                state_ = State::Iac;
            else
                out.data.append(byte);
            break;
        case State::Iac:
            if (b == Iac) {
                out.data.append(byte);
                state_ = State::Data;
            } else if (b >= Will) {
                // IAC itself was taken above, so this branch sees just 251 to 254, the four verbs
                // that an option byte follows.
                verb_ = b;
                state_ = State::Option;
            } else if (b == Sb) {
                sub_.clear();
                subTooLong_ = false;
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, go-ahead and the other two-byte commands
            }
            break;
        case State::Option:
            out.options.append({verb_, b});
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == Iac)
                state_ = State::SubIac;
            else
                keepSub(byte);
            break;
        case State::SubIac:
            if (b == Iac) {
                keepSub(byte);
                state_ = State::Sub;
            } else {
                // An IAC followed by neither IAC nor SE also ends the subnegotiation, which is
                // then discarded.
                if (b == Se && !subTooLong_) out.subnegotiations.append(sub_);
                sub_.clear();
                state_ = State::Data;
            }
            break;
        }
    }
    return out;
}
