// Whether a port opens and why not, for the files that include it all at once: the problem, the
// device probing, the opening and the wording each have a header of their own.
#pragma once

#include "serial/DeviceProbe.h"
#include "serial/PortOpen.h"
#include "serial/PortProblem.h"
#include "serial/ProblemText.h"
