#pragma once

#include <QObject>

#include <concepts>
#include <utility>

class Ref;

// The untyped side of a state holder: the change signal and the holder's Ref.
//
// QML reads a notifier through a property declared in the concrete class, whose NOTIFY names
// the `changed` signal declared here (moc resolves a NOTIFY signal of a base class):
//
//     class AuthNotifier final : public Notifier<AuthState> {
//         Q_OBJECT
//         Q_PROPERTY(AuthState state READ state NOTIFY changed)
//         ...
//     };
//
// The state record is a Q_GADGET whose fields are Q_PROPERTYs, so a binding such as
// `auth.state.user.displayName` follows every change.
class NotifierBase : public QObject {
    Q_OBJECT

public:
    ~NotifierBase() override;

Q_SIGNALS:
    void changed();

protected:
    NotifierBase() = default;

    // The holder's Ref; valid from the first build until disposal.
    Ref& ref() const;

private:
    friend class ProviderContainer;
    template <class T> friend class AsyncNotifier;

    // Runs this holder's build again without telling its watchers: a retry of a failed
    // asynchronous computation.
    void rebuildQuietly();

    // Called by the container, once after construction and again on every rebuild.
    virtual void runBuild(Ref& ref) = 0;
    // Called by the container when the holder is disposed, before it is destroyed (outside
    // objects stay alive and must drop what their last build started).
    virtual void dropBuild() {}

    Ref* m_ref = nullptr;
};

// A notifier with an immutable state and no build of its own; Notifier and AsyncNotifier say
// how the state is built. The state changes only through setState with a new value (made with
// the state's copyWith-style helpers); watchers are told through `changed`.
template <class State> class BasicNotifier : public NotifierBase {
public:
    using StateType = State;

    const State& state() const { return m_state; }
    const State& previousState() const { return m_previous; }

protected:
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

    // The first build sets the state quietly; a rebuild changes it like setState.
    void applyBuiltState(State built)
    {
        if (m_built) {
            setState(std::move(built));
            return;
        }
        m_built = true;
        m_previous = std::exchange(m_state, std::move(built));
    }

private:
    State m_state{};
    State m_previous{};
    bool m_built = false;
};

// A state holder whose `build` gives the initial state and declares its dependencies.
template <class State> class Notifier : public BasicNotifier<State> {
protected:
    virtual State build(Ref& ref) = 0;

private:
    void runBuild(Ref& ref) final { this->applyBuiltState(build(ref)); }
};
