#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

void frmMain::SetupNtcResistances() {}
