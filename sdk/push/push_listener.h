#pragma once

#include <QString>

namespace push {

// Called on the thread that owns the push service, never inside the call that caused it.
class PushListener {
public:
    virtual ~PushListener() = default;
    // The user tapped a push notification; `ext` is the extension text the message carried.
    virtual void onNotificationClicked(const QString& ext) { Q_UNUSED(ext) }
};

} // namespace push
