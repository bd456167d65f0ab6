#include "serial/Global.h"

#include <charconv>

namespace {
// A row's text read as a decimal number; 0 for a text that is not one.
int RateOf(const BaudRateRow& row) {
    int rate = 0;
    const auto [end, error] = std::from_chars(row.Text.data(), row.Text.data() + row.Text.size(), rate);
    return error == std::errc() && end == row.Text.data() + row.Text.size() ? rate : 0;
}
} // namespace

int BaudRateCode(int rate) {
    for (const BaudRateRow& row : BaudRateTable)
        if (rate > 0 && RateOf(row) == rate) return row.Code;
    return -1;
}

int BaudRateOfCode(int code) {
    for (const BaudRateRow& row : BaudRateTable)
        if (row.Code == code) return RateOf(row);
    return 0;
}
