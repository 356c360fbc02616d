#pragma once

#include <QLatin1StringView>

class PreferenceStore;

// The stored answer to the notification-permission prompt: whether it was answered and whether
// the answer was Allow. Writes throw PreferenceStoreError when the store fails.
class NotificationPermissionPrefs final {
public:
    static constexpr QLatin1StringView kAskedKey{"notification_permission_asked"};
    static constexpr QLatin1StringView kAgreedKey{"notification_permission_user_agreed"};

    explicit NotificationPermissionPrefs(PreferenceStore& preferences);

    bool hasAsked() const;
    bool userAgreed() const;
    void recordAgreed();
    void recordDeclined();
    // Forgets the answer, so the prompt comes again.
    void reset();

private:
    PreferenceStore& m_preferences;
};
