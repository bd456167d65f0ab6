/*
 * Computes register values on demand from the clock, a few seeded random numbers and the settings
 * written so far; no timer or thread runs. A channel's drifting temperature becomes a resistance,
 * and the reading is calculated back from that resistance with the B value and offset the master
 * can change. Communication settings exist twice: writes reach stored_, and Restart copies them to
 * active_, which governs the line. Every write passes CheckWrite first, so a caller can test a
 * whole block before changing anything.
 */
#include "sim/SimModule.h"

#include "BuildSettings.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr double Kelvin = 273.15;
constexpr double T25 = 25 + Kelvin;
constexpr double R25 = 10000;
// The B value the simulated sensors really follow. Each channel's bValue is only what the module
// believes, so a wrong one gives a wrong reading, as on real hardware.
constexpr double TrueB = 3950;
constexpr std::array<quint16, 5> IdentityWords = {0x6080, 0x0045, SimChannels, 0x0100, 0x0103};

// A number from [low, high) out of the seeded generator; the standard distributions are not
// specified exactly enough to replay a run across libraries.
double Uniform(std::mt19937& rng, double low, double high) {
    // The generator gives 32 bits, so the quotient stays below 1: a draw of 0x80000000 between
    // 21.5 and 26.5 gives 24.
    return low + (high - low) * (rng() / 4294967296.0);
}

// first + count is computed as int, so a range at the top of the register space does not wrap.
bool Within(quint16 reg, quint16 first, int count) {
    return reg >= first && reg < first + count;
}

} // namespace

int SimBaudCode(int rate) {
    return ModuleBaudCode(rate);
}

SimModule::SimModule(SimSettings settings, QList<int> faultChannels, quint32 seed, SimClock clock)
    : clock_(std::move(clock)), stored_(settings), active_(settings) {
    // The member is called, not the parameter, which has been moved from.
    bornMs_ = startMs_ = clock_();
    std::mt19937 rng(seed);
    // The order of the draws is part of what a seed means: one more draw, or another order,
    // changes every value after it. Faults are marked after the draws, so a faulty channel leaves
    // the others' values as they were.
    randomNumber_ = quint16(rng() & 0xFFFF);
    for (Channel& channel : channels_) {
        channel.base = Uniform(rng, 21.5, 26.5);
        channel.swing = Uniform(rng, 0.3, 0.8);
        channel.phase = Uniform(rng, 0, 2 * std::numbers::pi);
    }
    boardPhase_ = Uniform(rng, 0, 2 * std::numbers::pi);
    for (int channel : faultChannels)
        if (channel >= 1 && channel <= SimChannels) channels_[size_t(channel - 1)].fault = true;
}

double SimModule::Elapsed() const {
    // Counted from bornMs_, which Restart leaves alone, so the temperatures do not jump at a
    // restart.
    return double(clock_() - bornMs_) / 1000;
}

double SimModule::SensorTemperature(int channel) const {
    const Channel& c = channels_[size_t(channel - 1)];
    const double t = Elapsed();
    // A slow swing over minutes with a small faster ripple: room air, not a step response.
    return c.base + c.swing * std::sin(2 * std::numbers::pi * t / 420 + c.phase) +
           0.1 * std::sin(2 * std::numbers::pi * t / 47 + 2 * c.phase);
}

quint32 SimModule::Ohms(int channel) const {
    if (channels_[size_t(channel - 1)].fault) return 65535; // open sensor: the input runs to full scale
    const double kelvin = SensorTemperature(channel) + Kelvin;
    // The B equation of an NTC: 10000 ohms at 25 degC, about 12535 at 20 degC.
    return quint32(std::lround(R25 * std::exp(TrueB * (1 / kelvin - 1 / T25))));
}

qint16 SimModule::Hundredths(int channel) const {
    const Channel& c = channels_[size_t(channel - 1)];
    // A B value of 0 can be written, and would be divided by below.
    if (c.fault || c.bValue == 0) return SimFaultRaw;
    // The module knows only the measured resistance and the B value it was told.
    const double inverse = 1 / T25 + std::log(Ohms(channel) / R25) / c.bValue;
    // A very small B value can push the inverse temperature to zero or below, which has no
    // temperature to report.
    if (!(inverse > 0)) return SimFaultRaw;
    // The offset counts in hundredths too: -150 lowers the reading by 1.5 degC. At a true 20 degC,
    // a B value of 3000 instead of 3950 reads about 18.45.
    const double value = std::round((1 / inverse - Kelvin) * 100) + c.offset;
    // Tested as a double, before the cast, because converting a value that qint16 cannot hold is
    // undefined.
    if (!(value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max()))
        return SimFaultRaw;
    return qint16(value);
}

std::optional<quint16> SimModule::ReadChannel(quint16 reg) const {
    if (Within(reg, SimReg::Temperature, SimChannels)) {
        // 2345 becomes 235 and -2345 becomes -234. The fault value is passed on unscaled, so it is
        // the same in both registers.
        const qint16 fine = Hundredths(reg - SimReg::Temperature + 1);
        // Rounding half up keeps a whole-degree offset a whole step in both registers.
        return quint16(fine == SimFaultRaw ? fine : qint16(std::floor((fine + 5) / 10.0)));
    }
    if (Within(reg, SimReg::FineTemperature, SimChannels))
        return quint16(Hundredths(reg - SimReg::FineTemperature + 1));
    if (Within(reg, SimReg::Resistance, SimChannels))
        return quint16(std::min<quint32>(Ohms(reg - SimReg::Resistance + 1), 0xFFFF));
    if (Within(reg, SimReg::WideResistance, 2 * SimChannels)) {
        const int index = reg - SimReg::WideResistance;
        const quint32 ohms = Ohms(index / 2 + 1);
        // High word first: 12000 ohms read as 0, then 12000.
        return quint16(index % 2 == 0 ? ohms >> 16 : ohms & 0xFFFF);
    }
    if (Within(reg, SimReg::Offset, SimChannels)) return quint16(channels_[reg - SimReg::Offset].offset);
    if (Within(reg, SimReg::BValue, SimChannels)) return channels_[reg - SimReg::BValue].bValue;
    return std::nullopt;
}

std::optional<quint16> SimModule::Read(quint16 reg) const {
    if (Within(reg, SimReg::Identity, int(IdentityWords.size())))
        return IdentityWords[reg - SimReg::Identity];
    switch (reg) {
    case SimReg::Station:
        // The settings read back are the stored ones, so a new value shows at once although the
        // line still runs on the old one.
        return quint16(stored_.station);
    case SimReg::BaudCode:
        return quint16(stored_.baudCode);
    case SimReg::StopCode:
        return quint16(stored_.stopCode);
    case SimReg::ParityCode:
        return quint16(stored_.parityCode);
    case SimReg::RandomNumber:
        return randomNumber_;
    case SimReg::ModuleTemperature: // the board runs a few degrees above the room
        // In tenths of a degree, between 302 and 318.
        return quint16(
            std::lround(10 * (31 + 0.8 * std::sin(2 * std::numbers::pi * Elapsed() / 660 + boardPhase_))));
    default:
        return ReadChannel(reg);
    }
}

SimModule::WriteResult SimModule::CheckWrite(quint16 reg, quint16 value) const {
    const auto valid = [](bool ok) { return ok ? WriteResult::Ok : WriteResult::BadValue; };
    switch (reg) {
    case SimReg::Station:
        return valid(value >= 1 && value <= 247);
    case SimReg::BaudCode:
        // A rate of 0 in the table marks a code without a speed; accepting it would leave the
        // module at 0 baud after a restart.
        return valid(value < SimBaudRates.size() && SimBaudRates[value] != 0);
    case SimReg::StopCode:
    case SimReg::ParityCode:
        return valid(value <= 2);
    case SimReg::Restart:
        return valid(value == BuildSettings::RestartGuard);
    case SimReg::Reset:
        // The window is counted from the last start or restart, so a restart opens it again.
        return valid(value == BuildSettings::ResetGuard && clock_() - startMs_ <= SimResetWindowMs);
    default:
        if (Within(reg, SimReg::Offset, SimChannels) || Within(reg, SimReg::BValue, SimChannels))
            return WriteResult::Ok;
        return WriteResult::NotHeld; // read-only registers included
    }
}

SimModule::WriteResult SimModule::Write(quint16 reg, quint16 value) {
    const WriteResult result = CheckWrite(reg, value);
    if (result != WriteResult::Ok) return result;
    switch (reg) {
    case SimReg::Station:
        stored_.station = value;
        break;
    case SimReg::BaudCode:
        stored_.baudCode = value;
        break;
    case SimReg::StopCode:
        stored_.stopCode = value;
        break;
    case SimReg::ParityCode:
        stored_.parityCode = value;
        break;
    case SimReg::Restart:
        Restart();
        break;
    case SimReg::Reset:
        // Unlike the settings above, this skips stored_ and changes the line at once. Offsets, B
        // values and the start time stay.
        stored_ = active_ = SimSettings{};
        break; // 9600 8 N 1, station 1, at once
    default:
        // CheckWrite has let only offsets and B values come this far, so whatever is not an offset
        // is a B value.
        if (Within(reg, SimReg::Offset, SimChannels))
            channels_[reg - SimReg::Offset].offset = qint16(value);
        else
            channels_[reg - SimReg::BValue].bValue = value;
    }
    return result;
}

void SimModule::Restart() {
    active_ = stored_;
    startMs_ = clock_();
}
