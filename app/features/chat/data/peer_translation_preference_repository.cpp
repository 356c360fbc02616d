/*
 * Saves the user's reading language for a chat and looks up the partner's, with opposite attitudes
 * to failure. Saving reports each rejected request as an exception with a message key, because the
 * user's choice would otherwise be lost unnoticed. Fetching treats the language as optional: a
 * missing token, an unknown value or a failed request gives no language, and the chat can go on
 * without it. Both read the token anew for each call and encode the id they put into the path.
 */
#include "features/chat/data/peer_translation_preference_repository.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/chat/models/peer_translation_preference_exception.h"
#include "features/translation/utils/translation_language.h"

#include <QJsonValue>
#include <QUrl>

const Provider<PeerTranslationPreferenceRepository> peerTranslationPreferenceRepositoryProvider(
    QStringLiteral("peerTranslationPreferenceRepository"), [](Ref& ref) {
        return std::make_unique<PeerTranslationPreferenceRepository>(
            ref.watch(appApiClientProvider), ref.watch(tokenStorageProvider));
    });

namespace {

const QString kUnauthorized = QStringLiteral("errorUnauthorized");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// Keeps an id within its path segment; a raw "?" or "/" in it would otherwise start a query or
// another segment.
QString pathSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The PUT call takes a decoder, but saving needs nothing from the answer. Passing the data through
// means no member of it can make a successful save fail.
QJsonObject ignoreData(const QJsonObject& data)
{
    return data;
}

// A missing or non-text member becomes an empty string, which fetchPeerTargetLanguage() then
// rejects like any other unknown value.
QString languageOf(const QJsonObject& data)
{
    const QJsonValue value = data.value(QStringLiteral("translation_target_language"));
    return value.isString() ? value.toString() : QString();
}

} // namespace

PeerTranslationPreferenceRepository::PeerTranslationPreferenceRepository(AppApiClient& api,
                                                                         TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QCoro::Task<void>
PeerTranslationPreferenceRepository::saveSessionTargetLanguage(QString conversationId,
                                                               QString targetLanguage)
{
    // Only the normalised form is sent; the text as given goes no further than this line.
    const QString language = TranslationLanguage::normalize(targetLanguage);
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    if (!token || token->isEmpty()) {
        // Thrown before the try block, so the handlers below cannot turn it into the general
        // failure, and no request has been made yet.
        throw PeerTranslationPreferenceException(kUnauthorized);
    }
    // Stays empty on success, which is what the check at the end relies on; each handler must set
    // it, or a failed save would look like a completed one.
    std::optional<QString> failureKey;
    QJsonObject body;
    body.insert(QStringLiteral("target_language"), language);
    const QString path =
        u"/conversations/" + pathSegment(conversationId) + u"/translation-preference";
    try {
        co_await m_api.put(path, ignoreData, body, *token);
    } catch (const ApiException& error) {
        AppLogger::w(QStringLiteral("Save session translation preference failed: ") + error.code() +
                     u' ' + QString::number(error.statusCode()));
        // Only UNAUTHORIZED maps to the unauthorized key. FORBIDDEN becomes the general failure
        // here, unlike in the group to-do repository.
        failureKey = error.code() == u"UNAUTHORIZED" ? kUnauthorized : kRequestFailed;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Save session translation preference failed"), error,
                     LogStackTrace::current());
        failureKey = kRequestFailed;
    }
    if (failureKey) {
        throw PeerTranslationPreferenceException(*failureKey);
    }
}

QCoro::Task<std::optional<QString>>
PeerTranslationPreferenceRepository::fetchPeerTargetLanguage(QString conversationId,
                                                             QString peerUserId)
{
    // The token read is inside the try as well, so a failing token store also ends in an empty
    // result instead of an exception.
    try {
        const std::optional<QString> token = co_await m_tokens.readAccessToken();
        if (!token || token->isEmpty()) {
            // Having no token is an ordinary state here and leaves no log entry.
            co_return std::nullopt;
        }
        AppApiClient::GetOptions options;
        options.accessToken = *token;
        options.query.append({QStringLiteral("conversation_id"), conversationId});
        const QString path = u"/users/" + pathSegment(peerUserId) + u"/translation-preference";
        const QString value = co_await m_api.get(path, languageOf, options);
        // Case and surrounding blanks are forgiven, regional forms are not: " EN " is accepted as
        // "en", while "zh-CN" becomes "zh-cn" and is refused.
        const QString language = value.trimmed().toLower();
        if (language == u"zh" || language == u"en" || language == u"ru") {
            co_return language;
        }
        // Logs the value as it was received, before trimming and lowercasing, so the log shows
        // what the backend really sent.
        AppLogger::w(QStringLiteral("Peer translation preference invalid value: ") + value +
                     QStringLiteral(" (peer=") + peerUserId + QStringLiteral(" conversation=") +
                     conversationId + u')');
    } catch (const ApiException& error) {
        AppLogger::w(QStringLiteral("Fetch peer translation preference failed: ") + error.code() +
                     u' ' + QString::number(error.statusCode()));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Fetch peer translation preference failed"), error);
    }
    // Reached after an unknown value and after both handlers; the caller cannot tell these cases
    // apart from a missing token.
    co_return std::nullopt;
}
