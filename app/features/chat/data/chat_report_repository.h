#pragma once

#include "core/state/provider.h"
#include "features/chat/models/chat_report_reason.h"
#include "features/conversation/models/chat_target.h"

#include <QCoroTask>
#include <QString>

class AppApiClient;
class TokenStorage;

// Sends the report of a one-to-one chat's partner to the backend (POST "/contacts/reports").
// The report goes even when no access token is stored, then without one, and the backend's
// refusal comes back as the failure. Every failure passes to the caller as it comes (ApiException
// or a transport failure); nothing is logged or retried here.
class ChatReportRepository final {
public:
    ChatReportRepository(AppApiClient& api, TokenStorage& tokens);

    // The description is trimmed and sent only when something is left.
    QCoro::Task<void> submitReport(QString description, ChatReportReason reason, ChatTarget target);

private:
    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<ChatReportRepository> chatReportRepositoryProvider;
