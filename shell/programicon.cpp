/*
 * Converts the XPM array included below through QImage and QPixmap.
 */
#include "programicon.h"

#include <QImage>
#include <QPixmap>

namespace {
#include "shell/icons/quiventa.xpm"
} // namespace

namespace programicon {

QIcon icon() { return QIcon(QPixmap::fromImage(QImage(quiventa_xpm))); }

} // namespace programicon
