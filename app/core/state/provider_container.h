#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QObject>

#include <functional>
#include <memory>

class ProviderContainer;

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
// Everything a Ref registered (watches, listens, dispose callbacks) ends when the holder is
// rebuilt or disposed.
class Ref final {
public:
    // Reads a holder and rebuilds this one whenever it changes or is rebuilt.
    template <class T>
    T& watch(const Provider<T>& provider);

    // Reads a holder without depending on it.
    template <class T>
    T& read(const Provider<T>& provider);

    // Calls `onChange` after every change of a holder, for as long as this holder's build lasts.
    template <class T>
    void listen(const Provider<T>& provider, std::function<void()> onChange);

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

    // Disposes this holder's current build and builds it again at once.
    void invalidateSelf();

    ProviderContainer& container() const { return *m_container; }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer* container, const QString& key);

    ProviderContainer* m_container;
    QString m_key;
};

// The one container of lazily created state holders. Holders are created on their first
// read, watch or listen, and live until the container ends unless they are auto-dispose.
class ProviderContainer final : public QObject {
    Q_OBJECT

public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <class T>
    T& read(const Provider<T>& provider);

    // Watches a holder from outside the container (a page state, a service). `onChange` runs
    // after each change while the subscription lives; the subscription keeps the holder alive.
    template <class T>
    [[nodiscard]] ProviderSubscription listen(const Provider<T>& provider,
                                              std::function<void()> onChange,
                                              bool fireImmediately = false);

    template <class T>
        requires std::derived_from<T, NotifierBase>
    [[nodiscard]] ProviderSubscription listen(
        const Provider<T>& provider,
        std::function<void(const typename T::StateType& previous,
                           const typename T::StateType& next)>
            onChange);

    // Replaces how a holder is created (tests, platform bridges). Only before its first use.
    template <class T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory);

    // Makes a holder an outside object that the container does not own.
    template <class T>
    void overrideWithValue(const Provider<T>& provider, T* value);

    // Disposes a holder now; the next use creates it again. Its watchers are rebuilt.
    void invalidate(const ProviderBase& provider);

    bool exists(const ProviderBase& provider) const;
};
