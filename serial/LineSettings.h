// The settings of a serial line as a master opens it: always 8 data bits.
#pragma once

struct LineSettings {
    int baud = 9600;
    int parity = 0;   // 0 none, 1 odd, 2 even
    int stopBits = 1; // 1 or 2
};
