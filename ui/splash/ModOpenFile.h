// Opening a document or web address with the desktop's default handler.
#pragma once

#include <QString>
#include <functional>

// Hands document (a file, relative to directory when that is not empty, or a web address) to the
// desktop. The answer is not read: without a handler nothing happens. showCommand is the window show
// command of the caller; the desktop decides how the handler's window appears.
void ShellOpen(const QString& document, const QString& directory, qint32 showCommand);

using ShellOpenFn =
    std::function<void(const QString& document, const QString& directory, qint32 showCommand)>;
