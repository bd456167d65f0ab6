/*
 * The warning threshold keeps this category's info messages quiet until a logging rule enables
 * them.
 */
#include "serial/SerialLog.h"

Q_LOGGING_CATEGORY(lcSerial, "krt6080e.serial", QtWarningMsg)
