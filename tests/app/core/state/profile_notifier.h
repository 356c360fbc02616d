#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QObject>
#include <QString>

// A state record as features write them: a gadget whose fields QML reads as properties.
struct ProfileState {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int unread MEMBER unread)

public:
    QString name;
    int unread = 0;

    ProfileState copyWith(QString nextName) const
    {
        ProfileState next = *this;
        next.name = std::move(nextName);
        return next;
    }

    bool operator==(const ProfileState&) const = default;
};

// A notifier as features write them: QML binds to `state` and calls its actions.
class ProfileNotifier final : public Notifier<ProfileState> {
    Q_OBJECT
    Q_PROPERTY(ProfileState state READ state NOTIFY changed)

public:
    Q_INVOKABLE void rename(const QString& name) { setState(state().copyWith(name)); }

protected:
    ProfileState build(Ref&) override { return {.name = QStringLiteral("Ann"), .unread = 2}; }
};

inline const Provider<ProfileNotifier>& profileProvider()
{
    static const Provider<ProfileNotifier> provider(
        QStringLiteral("profile"), [](Ref&) { return std::make_unique<ProfileNotifier>(); });
    return provider;
}
