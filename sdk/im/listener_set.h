#pragma once

#include <QList>

namespace im {

// The listeners of one kind. Adding a pointer twice keeps one entry; removing an unknown one
// does nothing. A listener removed while others are being told is not called afterwards.
template <class Listener> class ListenerSet {
public:
    void add(Listener* listener)
    {
        if (listener != nullptr && !m_listeners.contains(listener)) {
            m_listeners.append(listener);
        }
    }

    void remove(Listener* listener) { m_listeners.removeAll(listener); }

    bool contains(Listener* listener) const { return m_listeners.contains(listener); }
    qsizetype size() const { return m_listeners.size(); }

    template <class Call> void notify(Call call) const
    {
        const QList<Listener*> snapshot = m_listeners;
        for (Listener* listener : snapshot) {
            if (m_listeners.contains(listener)) {
                call(*listener);
            }
        }
    }

private:
    QList<Listener*> m_listeners;
};

} // namespace im
