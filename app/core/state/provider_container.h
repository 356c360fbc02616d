#pragma once

#include "core/state/async_retry_policy.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class ProviderContainer;

namespace state_detail {
struct KeepAliveToken;
struct ListenerEntry;
struct ProviderElement;
} // namespace state_detail

// Keeps a holder alive and tells its owner about changes; ends when destroyed or reset.
// Move-only.
class ProviderSubscription final {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription();

    void reset();
    // False once reset, and once the holder is gone (its container ended or it failed to
    // rebuild).
    bool isActive() const;

private:
    friend class ProviderContainer;
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// Holds an auto-dispose holder alive while it exists (see Ref::keepAlive). Move-only.
class KeepAliveLink final {
public:
    KeepAliveLink() = default;
    KeepAliveLink(KeepAliveLink&& other) noexcept;
    KeepAliveLink& operator=(KeepAliveLink&& other) noexcept;
    KeepAliveLink(const KeepAliveLink&) = delete;
    KeepAliveLink& operator=(const KeepAliveLink&) = delete;
    ~KeepAliveLink();

    void close();

private:
    friend class Ref;
    std::shared_ptr<void> m_token;
};

// What a holder sees of the container while it is built: its dependencies and its lifetime.
// Everything a Ref registered (watches, listens, dispose callbacks, keep-alive links) ends when
// the holder is rebuilt or disposed. After disposal, watch and read only read, listen and
// keepAlive register nothing and onDispose runs its callback at once.
class Ref final {
public:
    // Reads a holder and rebuilds this one whenever it changes or is rebuilt.
    template <class T> T& watch(const Provider<T>& provider);

    // Reads a holder without depending on it.
    template <class T> T& read(const Provider<T>& provider);

    // Calls `onChange` after every change of a holder, for as long as this holder's build lasts.
    template <class T> void listen(const Provider<T>& provider, std::function<void()> onChange);

    // For notifier holders: the state before and after each change.
    template <class T>
    requires std::derived_from<T, NotifierBase>
    void listen(const Provider<T>& provider,
                std::function<void(const typename T::StateType& previous,
                                   const typename T::StateType& next)>
                    onChange);

    void onDispose(std::function<void()> callback);

    // Keeps this (auto-dispose) holder alive while the returned link exists.
    KeepAliveLink keepAlive();

    // Disposes this holder's current build and builds it again at once (after the current
    // build when called from it).
    void invalidateSelf();

    ProviderContainer& container() const { return *m_container; }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer* container, state_detail::ProviderElement* element);

    ProviderContainer* m_container;
    state_detail::ProviderElement* m_element;
};

// The one container of lazily created state holders. Holders are created on their first
// read, watch or listen, and live until the container ends unless they are auto-dispose.
//
// A change of a holder (a notifier's `changed`, or any rebuild) marks its watchers for
// rebuilding; they are rebuilt together on the next turn of the event loop, each after the
// holders it depends on and once per turn, or earlier when something reads them. Listeners
// are told at once. The object a non-notifier holder replaced on rebuild is destroyed after its
// watchers were rebuilt, so they never hold a destroyed object.
class ProviderContainer final : public QObject {
    Q_OBJECT

public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <class T> T& read(const Provider<T>& provider);

    // Watches a holder from outside the container (a page state, a service). `onChange` runs
    // after each change while the subscription lives; the subscription keeps the holder alive.
    // A subscription follows its handle, not one object: when a session ends and disposes the
    // holder, the subscription moves to the holder made for the next session and `onChange`
    // runs once it is there (with the state it last told as `previous`). So outside code reads a
    // session-scoped holder through the container when it needs it and keeps no pointer to it
    // across turns of the event loop.
    template <class T>
    [[nodiscard]] ProviderSubscription listen(const Provider<T>& provider,
                                              std::function<void()> onChange,
                                              bool fireImmediately = false);

    template <class T>
    requires std::derived_from<T, NotifierBase>
    [[nodiscard]] ProviderSubscription
    listen(const Provider<T>& provider, std::function<void(const typename T::StateType& previous,
                                                           const typename T::StateType& next)>
                                            onChange);

    // Replaces how a holder is created (tests, platform bridges). Only before its first use.
    template <class T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory);

    // Makes a holder an outside object that the container does not own; the object must
    // outlive the container. A notifier given this way is built like any other.
    template <class T> void overrideWithValue(const Provider<T>& provider, T* value);

    // Disposes a holder now; the next use creates it again. Its watchers are rebuilt. A holder
    // that is watched or listened to is rebuilt at once instead, so its listeners stay.
    void invalidate(const ProviderBase& provider);

    bool exists(const ProviderBase& provider) const;

    // The signed-in user's session ended (a sign-out, or another user in its place). Disposes
    // every session-scoped holder and every holder that depends on one (watches it, listens to
    // it or read it through its Ref), dependents first, and destroys them now: a coroutine of
    // the ended session finds its QPointer null, a timer of it never fires. Outside
    // subscriptions of a disposed holder wait for the holder of the next session: on the next
    // turn of the event loop (or at the first use before it) a new holder is made, the
    // subscriptions move to it and are told. Call it before the next session's state is
    // published, never from within a build.
    void endSession();

    // How asynchronous holders retry a failed computation.
    const AsyncRetryPolicy& asyncRetryPolicy() const { return m_retryPolicy; }
    void setAsyncRetryPolicy(AsyncRetryPolicy policy) { m_retryPolicy = std::move(policy); }

private:
    friend class Ref;
    friend class NotifierBase;
    friend struct state_detail::KeepAliveToken;
    friend struct ProviderSubscription::Impl;

    using Element = state_detail::ProviderElement;
    using ListenerEntry = state_detail::ListenerEntry;
    using OverrideFactory = std::function<state_detail::HolderBox(Ref&)>;

    struct Override {
        std::type_index type = typeid(void);
        OverrideFactory factory;
    };

    // A replaced holder object, destroyed once its watchers were rebuilt.
    struct RetiredHolder {
        std::shared_ptr<Element> element;
        state_detail::HolderBox holder;
    };

    // The holder's element, created and built when missing, rebuilt first when stale.
    Element& elementFor(const ProviderBase& provider);
    static void* holderOf(const Element& element);
    void addWatch(Element& watcher, Element& dependency);
    std::shared_ptr<ListenerEntry> addListener(Element& target, Element* owner,
                                               std::function<void(void*)> onChange);
    ProviderSubscription subscribe(Element& target, std::function<void(void*)> onChange);
    void noteRead(Element& reader, Element& target);
    void storeOverride(const ProviderBase& provider, std::type_index type, OverrideFactory factory);

    std::shared_ptr<Element> create(const ProviderBase& provider);
    state_detail::HolderBox makeHolder(Element& element);
    void followNotifier(Element& element);
    void runBuild(Element& element);
    void rebuild(Element& element, bool tellWatchers);
    void rebuildOrReport(Element& element, bool tellWatchers);
    void rebuildQuietly(Ref& ref);
    void invalidateSelf(Element& element);
    void ensureFresh(Element& element, bool reportFailures);
    void dispose(Element& element, bool destroyNow);
    void clearRegistrations(Element& element);
    void runDisposeCallbacks(Element& element);
    void destroyHolder(Element& element, state_detail::HolderBox holder, bool destroyNow);
    void removeListener(const std::shared_ptr<ListenerEntry>& entry);

    void holderChanged(Element& element);
    void notifyListeners(Element& element);
    void markDirty(Element& element);
    void markDependentsMaybeDirty(Element& element);
    void scheduleDisposeCheck(Element& element);
    void checkDisposal(Element& element);
    void keepAliveLinkClosed(Element& element, quint64 build);
    void scheduleFlush();
    void flush();
    void disposeAll();
    // Disposes `elements` (which hold every holder that depends on one of them), dependents
    // before what they depend on, the newest first among the rest.
    void disposeInOrder(const std::vector<std::shared_ptr<Element>>& elements);
    void parkSubscriptions(Element& element);
    void adoptParked(Element& element);
    void rebindParked();
    void tellRebound();

    // Outside subscriptions of a holder that a session end disposed, waiting for its next holder.
    struct Parked {
        std::shared_ptr<const ProviderBase> provider;
        std::vector<std::shared_ptr<ListenerEntry>> entries;
    };

    QHash<QString, std::shared_ptr<Element>> m_elements;
    QHash<QString, Override> m_overrides;
    std::vector<Element*> m_buildStack;
    QSet<Element*> m_stale;
    QSet<Element*> m_disposeChecks;
    std::vector<RetiredHolder> m_retired;
    QHash<QString, Parked> m_parked;
    // Subscriptions that moved to a new holder and are still to be told.
    std::vector<std::shared_ptr<ListenerEntry>> m_rebound;
    AsyncRetryPolicy m_retryPolicy;
    quint64 m_sequence = 0;
    bool m_flushQueued = false;
    bool m_flushing = false;
    bool m_destroying = false;
};

template <class T> T& Ref::watch(const Provider<T>& provider)
{
    state_detail::ProviderElement& dependency = m_container->elementFor(provider);
    m_container->addWatch(*m_element, dependency);
    return *static_cast<T*>(ProviderContainer::holderOf(dependency));
}

template <class T> T& Ref::read(const Provider<T>& provider)
{
    state_detail::ProviderElement& target = m_container->elementFor(provider);
    m_container->noteRead(*m_element, target);
    return *static_cast<T*>(ProviderContainer::holderOf(target));
}

template <class T> void Ref::listen(const Provider<T>& provider, std::function<void()> onChange)
{
    m_container->addListener(m_container->elementFor(provider), m_element,
                             [onChange = std::move(onChange)](void*) {
                                 if (onChange) {
                                     onChange();
                                 }
                             });
}

template <class T>
requires std::derived_from<T, NotifierBase>
void Ref::listen(
    const Provider<T>& provider,
    std::function<void(const typename T::StateType& previous, const typename T::StateType& next)>
        onChange)
{
    m_container->addListener(m_container->elementFor(provider), m_element,
                             [onChange = std::move(onChange)](void* object) {
                                 const T* holder = static_cast<const T*>(object);
                                 onChange(holder->previousState(), holder->state());
                             });
}

template <class T> T& ProviderContainer::read(const Provider<T>& provider)
{
    return *static_cast<T*>(holderOf(elementFor(provider)));
}

template <class T>
ProviderSubscription ProviderContainer::listen(const Provider<T>& provider,
                                               std::function<void()> onChange, bool fireImmediately)
{
    ProviderSubscription subscription = subscribe(elementFor(provider), [onChange](void*) {
        if (onChange) {
            onChange();
        }
    });
    if (fireImmediately && onChange) {
        onChange();
    }
    return subscription;
}

template <class T>
requires std::derived_from<T, NotifierBase> ProviderSubscription ProviderContainer::listen(
    const Provider<T>& provider,
    std::function<void(const typename T::StateType& previous, const typename T::StateType& next)>
        onChange)
{
    Element& target = elementFor(provider);
    // What this subscription last told: a holder of the next session is told with it as the
    // previous state, so that the subscriber's own view moves from what it saw.
    struct Seen {
        const void* holder;
        typename T::StateType state;
    };
    auto seen = std::make_shared<Seen>(
        Seen{holderOf(target), static_cast<const T*>(holderOf(target))->state()});
    return subscribe(target, [onChange = std::move(onChange), seen](void* object) {
        const T* holder = static_cast<const T*>(object);
        typename T::StateType previous = std::move(seen->state);
        if (object == seen->holder) {
            previous = holder->previousState();
        }
        seen->holder = object;
        seen->state = holder->state();
        onChange(previous, holder->state());
    });
}

template <class T>
void ProviderContainer::overrideWith(const Provider<T>& provider,
                                     typename Provider<T>::Factory factory)
{
    storeOverride(provider, typeid(T), [factory = std::move(factory)](Ref& ref) {
        return state_detail::ownedHolder(factory(ref));
    });
}

template <class T> void ProviderContainer::overrideWithValue(const Provider<T>& provider, T* value)
{
    storeOverride(provider, typeid(T),
                  [value](Ref&) { return state_detail::outsideHolder(value); });
}
