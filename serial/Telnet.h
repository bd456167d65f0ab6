// Telnet (RFC 854) as a serial server speaks it with the Com Port Control option (RFC 2217): the
// codes, the frames this side sends, and a parser that splits what the server sends into line bytes,
// option verbs and subnegotiations. Pure: no socket, so it is tested on its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <initializer_list>

namespace Telnet {
inline constexpr quint8 Se = 240, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
inline constexpr quint8 Binary = 0, SuppressGoAhead = 3, ComPort = 44;
inline constexpr quint8 SetBaudRate = 1, SetDataSize = 2, SetParity = 3, SetStopSize = 4, SetControl = 5;
inline constexpr quint8 ServerOffset = 100; // a server's answer to a command
inline constexpr quint8 DtrOn = 8, DtrOff = 9, RtsOn = 11, RtsOff = 12;

QByteArray Bytes(std::initializer_list<quint8> bytes);
// Line bytes as Telnet carries them: every IAC doubled.
QByteArray Escaped(const char* data, qint64 size);
// A Com Port Control command: IAC SB COM-PORT-OPTION command value IAC SE.
QByteArray Command(quint8 command, const QByteArray& value);
} // namespace Telnet

class TelnetParser {
public:
    // A subnegotiation longer than this is no Com Port Control answer (the longest is a signature
    // text): the rest of it is dropped and the whole is ignored, so a server cannot grow it.
    static constexpr int LongestSubnegotiation = 256;

    struct Option {
        quint8 verb, option;
    };
    struct Parsed {
        QByteArray data;                   // line bytes, Telnet removed
        QList<Option> options;             // WILL, WONT, DO, DONT with their option
        QList<QByteArray> subnegotiations; // whole ones, without IAC SB and IAC SE
    };

    // The bytes as they came; a command cut between two reads is finished by the next.
    Parsed feed(const QByteArray& bytes);
    void reset() { *this = TelnetParser(); }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    State state_ = State::Data;
    quint8 verb_ = 0;
    QByteArray sub_;
    bool subTooLong_ = false;
};
