// The baud-rate table of the serial library: row number = library code.
#pragma once

#include <array>
#include <string_view>

struct BaudRateRow {
    std::string_view Text;
    int Code;
};

inline constexpr std::array<BaudRateRow, 20> BaudRateTable{{
    {"50", 0},     {"75", 1},      {"110", 2},     {"134", 3},     {"150", 4},
    {"300", 5},    {"600", 6},     {"1200", 7},    {"1800", 8},    {"2400", 9},
    {"4800", 10},  {"7200", 11},   {"9600", 12},   {"19200", 13},  {"38400", 14},
    {"57600", 15}, {"115200", 16}, {"230400", 17}, {"460800", 18}, {"921600", 19},
}};

// Code of the first row whose text equals rate, -1 when no row does.
int BaudRateCode(int rate);

// Rate in bits per second of a library code, 0 for a code outside the table.
int BaudRateOfCode(int code);
