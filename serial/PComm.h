// The serial library behind the port object: the eleven sio_ routines the port object calls.
// Every result is a plain code: 0 means done, a negative value a failure, as the routines document.
#pragma once

#include "serial/Global.h"
#include "serial/LineSettings.h"
#include "serial/PortProblem.h"

#include <optional>

class PComm {
public:
    virtual ~PComm() = default;

    virtual int sio_open(int port) = 0;
    virtual int sio_close(int port) = 0;
    virtual int sio_ioctl(int port, int baud,
                          int mode) = 0;              // baud: BaudRateTable code; mode: parity|data|stop
    virtual int sio_flowctrl(int port, int mode) = 0; // 3 RTS/CTS, 12 XON/XOFF
    virtual int sio_DTR(int port, int mode) = 0;
    virtual int sio_RTS(int port, int mode) = 0;
    virtual int sio_getbaud(int port) = 0; // bits per second
    virtual int sio_GetWriteTimeouts(int port, int& ms) = 0;
    virtual int sio_SetWriteTimeouts(int port, int ms) = 0;
    virtual int sio_write(int port, const char* buf, int len) = 0;
    virtual int sio_read(int port, char* buf, int len) = 0; // bytes read, 0 for none, negative on error

    // The device the library opened as port, while it is open; empty where it cannot tell.
    virtual QString OpenDevice(int port) const {
        Q_UNUSED(port);
        return {};
    }
    // Why the last sio_open or line set-up of port failed, where the library can tell.
    virtual std::optional<PortProblem> OpenProblem(int port) const {
        Q_UNUSED(port);
        return std::nullopt;
    }
};

// The line a baud-rate code and mode byte ask for; empty for an unknown rate, a character size other
// than 8 bits or an unknown parity.
inline std::optional<LineSettings> LineOfSio(int baudCode, int mode) {
    const int rate = BaudRateOfCode(baudCode);
    const auto parity = ParityOfSio(mode);
    if (rate <= 0 || (mode & 0x03) != SioMode::Bits8 || !parity) return std::nullopt;
    return LineSettings{.baud = rate, .parity = *parity, .stopBits = StopBitsOfSio(mode)};
}
