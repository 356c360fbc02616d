#pragma once

#include "core/state/holder_box.h"
#include "core/state/provider.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class ProviderContainer;
class Ref;

namespace state_detail {

struct ProviderElement;

// One listen registration on a holder: from another holder's build or from outside.
struct ListenerEntry {
    // Given the holder object as it is when told: a subscription outlives the object it was
    // made on when a session ends.
    std::function<void(void* holder)> onChange;
    ProviderContainer* container = nullptr;
    std::weak_ptr<ProviderElement> target;
    // The holder whose build made the registration; null for an outside subscription.
    ProviderElement* owner = nullptr;
    // Set while an outside subscription waits, under this key, for the holder that replaces
    // one its session ended.
    QString parkedKey;
    bool active = true;
};

// A keep-alive link's token: closes the link of one build when released.
struct KeepAliveToken {
    std::weak_ptr<ProviderElement> element;
    quint64 build = 0;
    ~KeepAliveToken();
};

// What the container keeps for one holder: the holder itself, how to make it again and the
// registrations of its current build.
struct ProviderElement : std::enable_shared_from_this<ProviderElement> {
    ProviderElement(ProviderContainer* owner, QString key, std::type_index type,
                    ProviderOptions options, std::unique_ptr<ProviderBase> provider);

    bool isNotifier() const { return holder.notifier != nullptr; }

    ProviderContainer* container;
    QString key;
    std::type_index type;
    ProviderOptions options;
    std::unique_ptr<ProviderBase> provider;
    // Set when an override replaces the provider's factory.
    std::function<HolderBox(Ref&)> overrideFactory;
    std::unique_ptr<Ref> ref;
    HolderBox holder;
    QMetaObject::Connection changedConnection;

    // Order in which holders finished their first build; 0 while the first build runs.
    quint64 sequence = 0;
    // Counts builds; registrations of an earlier build (keep-alive links) check it.
    quint64 build = 0;
    QElapsedTimer age;

    // Registrations of the current build.
    QSet<ProviderElement*> dependencies;
    // Session-scoped holders read through this holder's Ref: it may keep them, so it ends with
    // their session.
    QHash<ProviderElement*, std::weak_ptr<ProviderElement>> sessionReads;
    std::vector<std::shared_ptr<ListenerEntry>> ownListens;
    std::vector<std::function<void()>> disposeCallbacks;
    int openKeepAliveLinks = 0;

    // Registrations other holders and subscribers made on this one.
    QSet<ProviderElement*> watchers;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;

    bool building = false;
    // The holder changed during its build; watchers and listeners are told when it ends.
    bool changedInBuild = false;
    bool refreshing = false;
    // Must be rebuilt before its next use.
    bool dirty = false;
    // Something it depends on, directly or not, is dirty.
    bool maybeDirty = false;
    bool ageCheckArmed = false;
    bool disposed = false;
};

} // namespace state_detail
