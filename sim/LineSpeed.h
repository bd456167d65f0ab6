// The speed of a terminal line in bits per second, any rate (not only the B-constants). On a
// pseudo-terminal master this is the speed the other side set on the slave.
#pragma once

int ReadLineSpeed(int fd); // -1 on failure
