/*
 * Keeps the prompt's answer as two booleans in the preference store and caches nothing, so each
 * query reads the store afresh.
 */
#include "features/privacy/data/notification_permission_prefs.h"

#include "core/platform/preference_store.h"

NotificationPermissionPrefs::NotificationPermissionPrefs(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

bool NotificationPermissionPrefs::hasAsked() const
{
    // A key that was never written, or was removed by reset(), counts as false.
    return m_preferences.getBool(kAskedKey).value_or(false);
}

bool NotificationPermissionPrefs::userAgreed() const
{
    return m_preferences.getBool(kAgreedKey).value_or(false);
}

void NotificationPermissionPrefs::recordAgreed()
{
    m_preferences.setBool(kAskedKey, true);
    m_preferences.setBool(kAgreedKey, true);
}

void NotificationPermissionPrefs::recordDeclined()
{
    m_preferences.setBool(kAskedKey, true);
    // Written explicitly, so an earlier Allow does not outlive the refusal.
    m_preferences.setBool(kAgreedKey, false);
}

void NotificationPermissionPrefs::reset()
{
    m_preferences.remove(kAskedKey);
    m_preferences.remove(kAgreedKey);
}
