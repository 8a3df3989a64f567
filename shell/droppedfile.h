// What a drop on the main window brings: a local file to open, or not.
#pragma once

#include <QString>

class QMimeData;

namespace droppedfile {

// The first local file among the drop's URLs (file:// URLs, as file
// managers give them), or an empty text when the drop holds none; a drop
// without one is text, which the text box inserts as before.
QString localFile(const QMimeData *data);

} // namespace droppedfile
