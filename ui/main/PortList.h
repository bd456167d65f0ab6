// The port list of the port panel: the ports that open and the ones that exist but do not (their
// tooltip says why), listed again before the drop-down opens; and the texts the panel shows when a
// port will not open or goes away.
#pragma once

#include "serial/PortMap.h"

#include <QMap>
#include <QString>
#include <functional>

class QComboBox;
class cComm;

// Empties list and adds "COMn" for every port of comm that opens or exists, in port order, with the
// device (or why it does not open) as tooltip. Selects nothing. Returns the number of entries.
int FillPortList(QComboBox& list, cComm& comm, const SystemRoots& roots);

// Lists the ports again, keeping the selected entry by its name when it is still there.
void RefreshPortList(QComboBox& list, cComm& comm, const SystemRoots& roots);

// Calls beforeOpen whenever the drop-down of list is about to open, by mouse or keyboard.
void OnBeforeDropDown(QComboBox& list, std::function<void()> beforeOpen);

// "未发现串口!", and on a second line what was found and why it could not be used, if anything was.
QString NoPortMessage(const SystemRoots& roots);

// Why COM<port> did not open at rate, from OpenComm's result and the library's account.
QString OpenFailureMessage(int port, int result, int rate, const cComm& comm, const SystemRoots& roots);

// The monitor line when the open port, the device named when it was opened, went away.
QString PortLostLine(int port, const QString& device, const SystemRoots& roots);

// The device behind COM<port>, for texts.
QString DeviceName(int port, const SystemRoots& roots);
