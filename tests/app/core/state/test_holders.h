#pragma once

#include "core/state/notifier.h"
#include "core/state/provider_container.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// A notifier whose build is given by the test.
template <class State> class FnNotifier : public Notifier<State> {
public:
    explicit FnNotifier(std::function<State(Ref&)> buildFn)
        : m_buildFn(std::move(buildFn))
    {}

    void set(State next) { this->setState(std::move(next)); }

protected:
    State build(Ref& ref) override { return m_buildFn(ref); }

private:
    std::function<State(Ref&)> m_buildFn;
};

// A notifier of a number that starts at `initial`.
class Counter final : public FnNotifier<int> {
public:
    explicit Counter(int initial = 0)
        : FnNotifier<int>([initial](Ref&) { return initial; })
    {}
};

inline Provider<Counter> counterProvider(const QString& key)
{
    return Provider<Counter>(key, [](Ref&) { return std::make_unique<Counter>(); });
}

// A plain holder (not a notifier): it changes only by being made again.
class Service final : public QObject {
public:
    explicit Service(int value)
        : value(value)
    {}
    int value;
};

// Records what happened, in order, across holders.
struct Journal {
    QStringList entries;
    void add(const QString& entry) { entries.append(entry); }
    int count(const QString& entry) const { return int(entries.count(entry)); }
};
