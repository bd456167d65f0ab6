// termios2 carries the rate as a number; it cannot share a unit with <termios.h>.
#include "sim/LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

int ReadLineSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return -1;
    return int(settings.c_ospeed);
}
