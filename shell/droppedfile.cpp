#include "droppedfile.h"

#include "shell/nativefilename.h"

#include <QMimeData>
#include <QUrl>

namespace droppedfile {

QString localFile(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls())
        if (url.isLocalFile()) {
            // The path's bytes as the URL gives them (%FF stays the byte
            // FF); QUrl::toLocalFile() would read them as UTF-8.
            const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
            if (url.host().isEmpty())
                return nativefilename::fromNative(QByteArray::fromPercentEncoding(encoded));
            return url.toLocalFile(); // a network share, //host/path
        }
    return {};
}

} // namespace droppedfile
