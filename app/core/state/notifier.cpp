/*
 * Gives a notifier its Ref and forwards quiet rebuilds to the container, doing nothing while no
 * Ref is attached.
 */
#include "core/state/notifier.h"

#include "core/state/provider_container.h"

NotifierBase::~NotifierBase() = default;

Ref& NotifierBase::ref() const
{
    Q_ASSERT_X(m_ref, "NotifierBase::ref", "the holder is not built or already disposed");
    return *m_ref;
}

void NotifierBase::rebuildQuietly()
{
    if (m_ref) {
        m_ref->container().rebuildQuietly(*m_ref);
    }
}
