/*
 * Asks QFileInfo about the path, after turning away empty names and names with a NUL inside.
 */
#include "fileinfotest.h"

#include <QFile>
#include <QFileInfo>

bool FileInfoTest::isPlainFile(const std::string &path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    return info.exists() && info.isFile() && !info.isHidden();
}
