/*
 * Walks a tree of remote accessible objects over D-Bus, each known by the service that owns it and
 * its path there. connect() must succeed first, because it stores the bus connection that call()
 * dereferences unchecked. The readers then go through call(), directly or by way of property(),
 * and unpack its reply. A failed call reaches their callers as an empty list, an empty string or
 * nullopt, with the reason in lastError, which later successes do not clear.
 */
#include "atspireader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// Unpacks a reply whose first argument is an array of (service, path) structures; a reply without
// arguments gives an empty list.
QList<AtSpiObject> objectList(const QDBusMessage &reply) {
    QList<AtSpiObject> objects;
    if (reply.arguments().isEmpty())
        return objects;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        objects.append({service, path.path()});
    }
    argument.endArray();
    return objects;
}

} // namespace

bool AtSpiReader::connect() {
    const AtSpiObject launcher{"org.a11y.Bus", "/org/a11y/bus"};
    QDBusMessage ask = QDBusMessage::createMethodCall(launcher.service, launcher.path,
                                                      "org.a11y.Bus", "GetAddress");
    // This call may block without running the event loop because another process answers it, not
    // the bridge in this one.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        lastError = "no accessibility bus: " + reply.errorMessage();
        return false;
    }
    bus_ = QDBusConnection::connectToBus(reply.arguments().first().toString(),
                                         QStringLiteral("atspi-reader"));
    if (!bus_->isConnected()) {
        lastError = "cannot connect to the accessibility bus";
        return false;
    }
    return true;
}

std::optional<QDBusMessage> AtSpiReader::call(const AtSpiObject &object, const QString &interface,
                                              const QString &method,
                                              const QList<QVariant> &arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    // Sent asynchronously: a blocking call to an object of this same process would hold up the
    // thread that has to answer it. The spy's wait runs the event loop meanwhile.
    QDBusPendingCallWatcher watcher(bus_->asyncCall(message, 5000));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    // The wait is longer than the call's own 5000 ms limit, so a timeout normally arrives as a
    // D-Bus error reply and is reported below with its message.
    if (!watcher.isFinished() && !finished.wait(6000)) {
        lastError = method + " got no answer";
        return std::nullopt;
    }
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        lastError = method + ": " + reply.errorMessage();
        return std::nullopt;
    }
    return reply;
}

QList<AtSpiObject> AtSpiReader::applications() {
    const auto reply = call({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"},
                            kAccessible, "GetChildren");
    return reply ? objectList(*reply) : QList<AtSpiObject>{};
}

QList<AtSpiReader::Action> AtSpiReader::actions(const AtSpiObject &object) {
    QList<Action> actions;
    const auto reply = call(object, QStringLiteral("org.a11y.atspi.Action"), "GetActions");
    if (!reply || reply->arguments().isEmpty())
        return actions;
    const auto argument = reply->arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name, description, keyBinding;
        argument.beginStructure();
        // The description is dropped, but it has to be read to reach the key binding, since the
        // fields come out in order.
        argument >> name >> description >> keyBinding;
        argument.endStructure();
        actions.append({name, keyBinding});
    }
    argument.endArray();
    return actions;
}

QList<AtSpiObject> AtSpiReader::children(const AtSpiObject &object) {
    const auto reply = call(object, kAccessible, "GetChildren");
    return reply ? objectList(*reply) : QList<AtSpiObject>{};
}

QString AtSpiReader::property(const AtSpiObject &object, const QString &name) {
    const auto reply = call(object, "org.freedesktop.DBus.Properties", "Get", {kAccessible, name});
    if (!reply || reply->arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, which is taken off before the conversion. An empty
    // result can mean a failed call or an empty property.
    return reply->arguments().first().value<QDBusVariant>().variant().toString();
}

QString AtSpiReader::name(const AtSpiObject &object) { return property(object, "Name"); }

QString AtSpiReader::description(const AtSpiObject &object) {
    return property(object, "Description");
}

std::optional<uint> AtSpiReader::role(const AtSpiObject &object) {
    const auto reply = call(object, kAccessible, "GetRole");
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().first().toUInt();
}

std::optional<AtSpiReader::TextUnit> AtSpiReader::textAtOffset(const AtSpiObject &object,
                                                               int offset, uint type) {
    // The D-Bus signature follows from the C++ types, so offset goes out as a signed and type as
    // an unsigned integer.
    const auto reply =
        call(object, "org.a11y.atspi.Text", "GetTextAtOffset", {QVariant(offset), QVariant(type)});
    // The reply carries the text, its start and its end, in that order; with fewer there is no
    // unit to return.
    if (!reply || reply->arguments().size() < 3)
        return std::nullopt;
    return TextUnit{reply->arguments().at(0).toString(), reply->arguments().at(1).toInt(),
                    reply->arguments().at(2).toInt()};
}
