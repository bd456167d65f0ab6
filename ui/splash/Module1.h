// The program's start-up state, shared by the entry routine and the splash.
#pragma once

// True from the program's start until the splash has shown the main window; the splash's activation
// runs its timer only while this is set.
inline bool SplashRunning = false;
