/*
 * Keeps a title such as "Ann (2)" in step with the profile holder's state and signals only when
 * the text differs, so QML bindings do not run again for nothing.
 */
#include "probe_profile_state.h"

#include "app_engine.h"
#include "profile_notifier.h"

ProbeProfileState::ProbeProfileState(QObject* parent)
    : QObject(parent)
{}

void ProbeProfileState::componentComplete()
{
    AppEngine* engine = AppEngine::of(this);
    if (!engine) {
        return;
    }
    m_container = &engine->container();
    // Here `true` runs update() within listen, so m_container must be set first.
    m_profile = m_container->listen(
        profileProvider(), [this] { update(); }, true);
}

void ProbeProfileState::update()
{
    const ProfileState& profile = m_container->read(profileProvider()).state();
    const QString title = profile.name + u" (" + QString::number(profile.unread) + u')';
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
}
