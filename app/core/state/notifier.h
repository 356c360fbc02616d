#pragma once

#include <QObject>

#include <concepts>
#include <utility>

class Ref;

// The untyped side of a state holder: the change signal and the holder's Ref.
class NotifierBase : public QObject {
    Q_OBJECT

public:
    ~NotifierBase() override;

    // Called by the container, once after construction and again on every rebuild.
    virtual void runBuild(Ref& ref) = 0;

Q_SIGNALS:
    void changed();

protected:
    NotifierBase() = default;

    // The holder's Ref; valid from the first build until disposal.
    Ref& ref() const;

private:
    friend class ProviderContainer;
    Ref* m_ref = nullptr;
};

// A state holder with an immutable state. The state changes only through setState with a
// new value (made with the state's copyWith-style helpers); watchers are told through
// `changed`. `build` gives the initial state and declares the dependencies.
template <class State>
class Notifier : public NotifierBase {
public:
    using StateType = State;

    const State& state() const { return m_state; }
    const State& previousState() const { return m_previous; }

protected:
    virtual State build(Ref& ref) = 0;

    void setState(State next)
    {
        if constexpr (std::equality_comparable<State>) {
            if (next == m_state) {
                return;
            }
        }
        m_previous = std::exchange(m_state, std::move(next));
        Q_EMIT changed();
    }

private:
    void runBuild(Ref& ref) final
    {
        State built = build(ref);
        m_previous = std::exchange(m_state, std::move(built));
    }

    State m_state{};
    State m_previous{};
};
