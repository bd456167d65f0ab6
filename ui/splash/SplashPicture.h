// The splash background, drawn by the program: a transmitter module with its eight sensor channels
// beside the NTC curve.
#pragma once

#include <QPixmap>
#include <QSize>

QPixmap SplashPicture(QSize size);
