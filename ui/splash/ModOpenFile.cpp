/*
 * Passes a document or address to the desktop's handler; text that could be either counts as a
 * local file.
 */
#include "ui/splash/ModOpenFile.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& document, const QString& directory, qint32 showCommand) {
    Q_UNUSED(showCommand);
    QDesktopServices::openUrl(QUrl::fromUserInput(document, directory, QUrl::AssumeLocalFile));
}
