/*
 * Builds the body of a report from the chat's target, the reason and the trimmed description, and
 * posts it with whatever access token the storage holds.
 */
#include "features/chat/data/chat_report_repository.h"

#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"

#include <QJsonObject>

const Provider<ChatReportRepository>
    chatReportRepositoryProvider(QStringLiteral("chatReportRepository"), [](Ref& ref) {
        // The repository keeps plain references to both objects, so they must outlive it.
        return std::make_unique<ChatReportRepository>(ref.watch(appApiClientProvider),
                                                      ref.watch(tokenStorageProvider));
    });

namespace {

// The post call takes a decoder for the answer's data; the report needs nothing from it, so the
// data passes through and is dropped.
QJsonObject ignoreData(const QJsonObject& data)
{
    return data;
}

} // namespace

ChatReportRepository::ChatReportRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QCoro::Task<void> ChatReportRepository::submitReport(QString description, ChatReportReason reason,
                                                     ChatTarget target)
{
    const QString details = description.trimmed();
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    AppApiClient::PostOptions options;
    options.accessToken = token.value_or(QString());
    // The id goes out as a user id without a look at the target's kind, so the caller must pass a
    // one-to-one chat.
    options.body.insert(QStringLiteral("target_user_id"), target.id);
    options.body.insert(QStringLiteral("reason"), chat_report_reason::name(reason));
    if (!details.isEmpty()) {
        options.body.insert(QStringLiteral("description"), details);
    }
    co_await m_api.post(QStringLiteral("/contacts/reports"), ignoreData, std::move(options));
}
