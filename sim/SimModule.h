// A model of the KRT6080E as its register map shows it: eight NTC channels whose temperatures drift
// slowly near room temperature, their resistances, offsets and B values, the communication
// settings (stored, and applied at a start or restart), the module temperature, the hardware random
// number, and the guarded restart and reset. Time comes from an injected clock and every random
// choice from the seed, so a run can be replayed exactly.
#pragma once

#include "codec/ModuleMap.h"

#include <QList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

// Milliseconds of a monotonic clock.
using SimClock = std::function<qint64()>;

struct SimSettings {
    int station = 1;
    int baudCode = 5; // 9600
    int stopCode = 0; // 1 stop bit
    int parityCode = 0;
};

// The register map and the baud-rate codes are the module's own (codec/ModuleMap.h).
namespace SimReg = ModuleReg;
inline constexpr const auto& SimBaudRates = ModuleBaudRates;
inline constexpr int SimChannels = ModuleChannels;
inline constexpr qint16 SimFaultRaw = SensorFaultRaw;
int SimBaudCode(int rate); // -1 when the module has no such rate
inline constexpr int SimResetWindowMs = 2000;

class SimModule {
public:
    enum class WriteResult { Ok, NotHeld, BadValue };

    SimModule(SimSettings settings, QList<int> faultChannels, quint32 seed, SimClock clock);

    // What the module answers with right now (the settings of the last start or restart).
    const SimSettings& Active() const { return active_; }
    int BaudRate() const { return SimBaudRates[size_t(active_.baudCode)]; }

    std::optional<quint16> Read(quint16 reg) const;
    WriteResult CheckWrite(quint16 reg, quint16 value) const;
    WriteResult Write(quint16 reg, quint16 value); // checks first; changes nothing unless Ok

    // The sensor's own temperature (degC) of a channel (1..8) now, before the module measures it.
    double SensorTemperature(int channel) const;
    void Restart();

private:
    struct Channel {
        bool fault = false;
        double base = 25, swing = 0, phase = 0;
        qint16 offset = 0;
        quint16 bValue = 3950;
    };
    double Elapsed() const; // seconds since the model was made
    quint32 Ohms(int channel) const;
    qint16 Hundredths(int channel) const; // the 0.01 degC reading with the offset, or the fault value
    std::optional<quint16> ReadChannel(quint16 reg) const;

    SimClock clock_;
    qint64 bornMs_ = 0, startMs_ = 0;
    SimSettings stored_, active_;
    std::array<Channel, SimChannels> channels_{};
    quint16 randomNumber_ = 0;
    double boardPhase_ = 0;
};
