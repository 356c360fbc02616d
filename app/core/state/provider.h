#pragma once

#include "core/state/holder_box.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <typeindex>

class ProviderContainer;
class Ref;

// How long a holder lives. Holders live for the whole run unless they are auto-dispose:
// such a holder is disposed once nothing watches or listens to it and no keep-alive link
// holds it, but never before `keepAliveFor` has passed since it was created.
//
// A session-scoped holder carries the signed-in user's data: it is disposed, whatever else
// holds it, when the user's session ends (ProviderContainer::endSession), together with every
// holder that depends on it, and the next use makes a new one for the next session.
struct ProviderOptions {
    bool autoDispose = false;
    std::chrono::milliseconds keepAliveFor{0};
    bool sessionScoped = false;
};

// A handle: names a holder and says how to create it. Handles are cheap values; two handles
// with the same key name the same holder (the first one used decides how it is made).
class ProviderBase {
public:
    virtual ~ProviderBase() = default;

    const QString& key() const { return m_key; }
    const ProviderOptions& options() const { return m_options; }

protected:
    ProviderBase(QString key, ProviderOptions options)
        : m_key(std::move(key))
        , m_options(options)
    {}
    ProviderBase(const ProviderBase&) = default;
    ProviderBase& operator=(const ProviderBase&) = default;

private:
    friend class ProviderContainer;

    virtual std::type_index holderType() const = 0;
    virtual state_detail::HolderBox createHolder(Ref& ref) const = 0;
    virtual std::unique_ptr<ProviderBase> clone() const = 0;

    QString m_key;
    ProviderOptions m_options;
};

// The handle of a holder of type T. T may be a Notifier<State> (its `changed` signal tells
// watchers to rebuild) or any other class (a service; it changes only by being rebuilt).
// The factory of a notifier only makes the object: the notifier's `build` declares what it
// watches and listens to, because a rebuild runs `build` again, not the factory.
template <class T> class Provider final : public ProviderBase {
public:
    using Holder = T;
    using Factory = std::function<std::unique_ptr<T>(Ref&)>;

    Provider(QString key, Factory factory, ProviderOptions options = {})
        : ProviderBase(std::move(key), options)
        , m_factory(std::move(factory))
    {}

    const Factory& factory() const { return m_factory; }

private:
    std::type_index holderType() const override { return typeid(T); }
    state_detail::HolderBox createHolder(Ref& ref) const override
    {
        return state_detail::ownedHolder(m_factory(ref));
    }
    std::unique_ptr<ProviderBase> clone() const override
    {
        return std::make_unique<Provider>(*this);
    }

    Factory m_factory;
};

// The text that tells two family arguments apart. Overload it next to an argument type.
inline QString providerFamilyKey(const QString& arg)
{
    return arg;
}
inline QString providerFamilyKey(int arg)
{
    return QString::number(arg);
}
inline QString providerFamilyKey(qint64 arg)
{
    return QString::number(arg);
}

// A family of handles keyed by an argument: `chatProvider(target)` names the holder of one chat.
template <class T, class Arg> class ProviderFamily final {
public:
    using Factory = std::function<std::unique_ptr<T>(Ref&, const Arg&)>;

    ProviderFamily(QString name, Factory factory, ProviderOptions options = {})
        : m_name(std::move(name))
        , m_factory(std::move(factory))
        , m_options(options)
    {}

    Provider<T> operator()(const Arg& arg) const
    {
        return Provider<T>(
            m_name + u'(' + providerFamilyKey(arg) + u')',
            [factory = m_factory, arg](Ref& ref) { return factory(ref, arg); }, m_options);
    }

    const QString& name() const { return m_name; }

private:
    QString m_name;
    Factory m_factory;
    ProviderOptions m_options;
};
