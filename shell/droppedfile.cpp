#include "droppedfile.h"

#include <QMimeData>
#include <QUrl>

namespace droppedfile {

QString localFile(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace droppedfile
