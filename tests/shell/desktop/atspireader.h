// Reads the program's accessible objects as a screen reader does: over the
// AT-SPI accessibility bus, from Qt's bridge in this same process. Every
// call waits in the event loop, so that the bridge can answer it.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QString>

#include <optional>

struct AtSpiObject {
    QString service;
    QString path;
};

class AtSpiReader {
public:
    // Connects to the accessibility bus that the session bus names; false
    // when there is none.
    bool connect();

    // The objects that the registry lists as applications on the bus.
    QList<AtSpiObject> applications();
    QList<AtSpiObject> children(const AtSpiObject &object);
    QString name(const AtSpiObject &object);
    QString description(const AtSpiObject &object);
    // AT-SPI's role number (27 is an image, 23 a frame).
    std::optional<uint> role(const AtSpiObject &object);

    // The actions of `object` (AT-SPI's Action interface): each one's name
    // and its key binding.
    struct Action {
        QString name;
        QString keyBinding;
    };
    QList<Action> actions(const AtSpiObject &object);

    // The text of `object` around `offset` by AT-SPI's text boundary type
    // (5: the line, as a screen reader reads by lines), with its offsets.
    struct TextUnit {
        QString text;
        int start = -1;
        int end = -1;
    };
    std::optional<TextUnit> textAtOffset(const AtSpiObject &object, int offset, uint type);

    QString lastError;

private:
    std::optional<QDBusMessage> call(const AtSpiObject &object, const QString &interface,
                                     const QString &method, const QList<QVariant> &arguments = {});
    QString property(const AtSpiObject &object, const QString &name);

    std::optional<QDBusConnection> bus_;
};
