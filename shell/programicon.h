// The program's icon, for its windows and the application.
#pragma once

#include <QIcon>

namespace programicon {

// Made from the icon's XPM data compiled into the program, by Qt's own XPM
// reader (a 32 x 32 image, made anew each time): reading the resource file
// instead goes through QImageReader, which loads the image format plugins
// before the first window shows.
QIcon icon();

} // namespace programicon
