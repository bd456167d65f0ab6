// The command frames of the main window, each a unit that wires its buttons and decoders into the
// window through frmMain's public interface.
#pragma once

class frmMain;

void SetupTemperatures(frmMain& window);
void SetupNtcResistances(frmMain& window);
void SetupOffsets(frmMain& window);
void SetupBValues(frmMain& window);
void SetupModuleSettings(frmMain& window);
// The way to the temperature trend window: the frame's context menu and Ctrl+T.
void SetupTrend(frmMain& window);
