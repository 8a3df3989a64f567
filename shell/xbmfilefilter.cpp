/*
 * Sits between the file dialog and its file model and decides which rows are listed. Rows the name
 * patterns match pass as they are; under the XBM filter the others are judged by their first
 * bytes, and flags() enables those that pass so that they can be chosen. The answers are kept in
 * seen_, since views ask for the same rows again and again.
 */
#include "xbmfilefilter.h"

#include "core/xbm/xbmfiletype.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

#include <string_view>

XbmFileFilter *XbmFileFilter::install(QFileDialog &dialog, const QString &xbmFilter) {
    auto *filter = new XbmFileFilter(&dialog);
    dialog.setProxyModel(filter);
    // filterSelected reports later choices only, so the filter already selected is read here.
    filter->xbmFilterChosen_ = dialog.selectedNameFilter() == xbmFilter;
    QObject::connect(&dialog, &QFileDialog::filterSelected, filter,
                     [filter, xbmFilter](const QString &chosen) {
                         filter->xbmFilterChosen_ = chosen == xbmFilter;
                         filter->invalidateFilter();
                     });
    return filter;
}

// The dialog's file model hides what its name patterns do not match; it
// keeps such files instead, disabled, so that this filter can decide.
void XbmFileFilter::setSourceModel(QAbstractItemModel *model) {
    files_ = qobject_cast<QFileSystemModel *>(model);
    if (files_)
        files_->setNameFilterDisables(true);
    QSortFilterProxyModel::setSourceModel(model);
}

bool XbmFileFilter::filterAcceptsRow(int row, const QModelIndex &parent) const {
    if (!files_)
        return true;
    const QModelIndex index = files_->index(row, 0, parent);
    // Folders stay listed for navigation. An enabled file is one whose name matched the patterns,
    // so its content need not be read.
    if (files_->isDir(index) || files_->flags(index).testFlag(Qt::ItemIsEnabled))
        return true;
    return listedForContent(index);
}

Qt::ItemFlags XbmFileFilter::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    // The model left this row disabled for its name; without both flags it would be listed but
    // could not be picked.
    if (files_ && !flags.testFlag(Qt::ItemIsEnabled) && listedForContent(mapToSource(index)))
        flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return flags;
}

bool XbmFileFilter::listedForContent(const QModelIndex &sourceIndex) const {
    // The chosen filter is tested first, so no file is opened under the other filters.
    return xbmFilterChosen_ && isXbmText(files_->filePath(sourceIndex));
}

// Regular files only: a FIFO or a device would block or never end.
bool XbmFileFilter::isXbmText(const QString &path) const {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // An answer holds only while size and modification time are unchanged; otherwise the file is
    // read again and its entry replaced.
    if (const auto known = seen_.constFind(path);
        known != seen_.constEnd() && known->size == info.size() && known->modified == modified)
        return known->xbm;
    bool xbm = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(static_cast<qint64>(quiventa::kXbmHeadBytes));
        xbm = quiventa::startsAsXbmText(
            std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    }
    // A file that could not be opened is stored as not XBM, and stays so until its size or time
    // changes.
    seen_.insert(path, {info.size(), modified, xbm});
    return xbm;
}
