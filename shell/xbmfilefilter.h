// The Open dialog's XBM filter by content as well as by name: under the
// XBM filter, files whose name matches none of its patterns are listed all
// the same when their first line is an XBM one ("#define NAME_width N"), as
// the X11 bitmaps are; other files stay hidden. The other filters ("All
// files") list what their patterns match.
#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

class QFileDialog;
class QFileSystemModel;

class XbmFileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Installs itself on `dialog`, a widget-based (not native) dialog whose
    // name filter `xbmFilter` is the XBM one; the dialog owns it.
    static XbmFileFilter *install(QFileDialog &dialog, const QString &xbmFilter);

    void setSourceModel(QAbstractItemModel *model) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    explicit XbmFileFilter(QObject *parent) : QSortFilterProxyModel(parent) {}
    // A file that the name patterns turn away, listed for its content.
    bool listedForContent(const QModelIndex &sourceIndex) const;
    bool isXbmText(const QString &path) const;

    QFileSystemModel *files_ = nullptr;
    bool xbmFilterChosen_ = true;
    // By path: the answer for the file as it was when read.
    struct Seen {
        qint64 size;
        qint64 modified;
        bool xbm;
    };
    mutable QHash<QString, Seen> seen_;
};
