// The picture that "Draw Image" painted, made again off the screen from the
// decoded image, for saving and for the clipboard.
#pragma once

#include "core/work/workprogress.h"
#include "core/xbm/xbmreader.h"

#include <QImage>
#include <QString>

namespace pictureexport {

// Painted pixels black or white, the rest of the picture's rectangle
// transparent; a null image when nothing is painted.
QImage toImage(const quiventa::XbmDigits &image);

// Writes the picture as PNG or PBM by the extension of `path`; on failure
// returns false with the reason in `error`, and no file is left behind.
// `progress` can stop the saving (WorkCancelled) until the picture has been
// painted; once writing has begun the file is written to its end.
bool save(const quiventa::XbmDigits &image, const QString &path, QString &error,
          const quiventa::WorkProgress &progress = quiventa::WorkProgress::none());

} // namespace pictureexport
