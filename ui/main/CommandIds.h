// The ids a command button writes into PendingCmd, each selecting one decoder of ProcessReply. All of
// them are here, so that a new command cannot take an id that is already in use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace CommandId {

constexpr int NoReplyAwaited = -1;
constexpr int ReplyOnlyLogged = 0; // and the value at start

// Channel temperatures, channels 1 to 8.
constexpr std::array<int, 8> TemperatureRead = {2, 3, 4, 5, 11, 12, 13, 14};
constexpr int TemperatureReadAll = 6;
// The trend window's sample: the read-all's request and decoder, its values to the trend window.
constexpr int TrendSample = 15;

// NTC resistances, channels 1 to 8, in the 16-bit and the 32-bit range.
constexpr std::array<int, 8> NtcNormalRead = {50, 51, 52, 53, 54, 55, 56, 57};
constexpr int NtcNormalReadAll = 58;
constexpr std::array<int, 8> NtcHighRead = {60, 61, 62, 63, 64, 65, 66, 67};
constexpr int NtcHighReadAll = 68;

// Offsets and B values, channels 1 to 8.
constexpr std::array<int, 8> OffsetRead = {31, 32, 33, 34, 35, 36, 37, 38};
constexpr int OffsetReadAll = 39;
constexpr std::array<int, 8> BValueRead = {20, 21, 22, 23, 24, 25, 26, 27};
constexpr int BValueReadAll = 28;

// The module's own settings and maintenance.
constexpr int Reset = 7;
constexpr int ModuleTemperatureRead = 8;
constexpr int StationRead = 9;
constexpr int BaudRead = 10;
constexpr int StopBitsRead = 40;
constexpr int ParityRead = 41;
constexpr int HardwareIdRead = 42;

template <std::size_t... N> constexpr auto Join(const std::array<int, N>&... lists) {
    std::array<int, (N + ...)> all{};
    auto out = all.begin();
    ((out = std::copy(lists.begin(), lists.end(), out)), ...);
    return all;
}

// Every id that has a decoder.
constexpr auto DecoderIds = Join(TemperatureRead, std::array{TemperatureReadAll, TrendSample}, NtcNormalRead,
                                 std::array{NtcNormalReadAll}, NtcHighRead, std::array{NtcHighReadAll},
                                 OffsetRead, std::array{OffsetReadAll}, BValueRead, std::array{BValueReadAll},
                                 std::array{Reset, ModuleTemperatureRead, StationRead, BaudRead, StopBitsRead,
                                            ParityRead, HardwareIdRead});

template <std::size_t N> constexpr bool Distinct(std::array<int, N> ids) {
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

static_assert(Distinct(DecoderIds), "two commands share a PendingCmd id");
static_assert(std::none_of(DecoderIds.begin(), DecoderIds.end(),
                           [](int id) { return id == NoReplyAwaited || id == ReplyOnlyLogged; }),
              "a decoder id is one of the ids that have none");

} // namespace CommandId
