#pragma once

#include <QLoggingCategory>

// The console trace of loading contacts and friend requests ("varmesh.contacts"): counts and
// steps only, never a name, phone number or message.
Q_DECLARE_LOGGING_CATEGORY(lcContacts)
