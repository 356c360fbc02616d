/*
 * Lets a user set the translation language of a one-to-one chat and lets the other side read it.
 * Both handlers authenticate first and check that the peer exists before they touch the preference
 * store. Preferences are directional: put saves under (caller, peer), while get looks up (peer,
 * caller), so a caller reads what the other person chose and not their own setting.
 */
#include "localserver/translation/translation_preference_endpoints.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/json_fields.h"
#include "localserver/translation/translation_directory.h"

namespace localserver {

namespace {

const QString kDirectPrefix = QStringLiteral("c2c_");

bool isLanguage(const QString& code)
{
    // The match is exact and case-sensitive, so "EN" is refused.
    return code == u"zh" || code == u"ru" || code == u"en";
}

} // namespace

TranslationPreferenceEndpoints::TranslationPreferenceEndpoints(
    ServerContext& context, const TranslationDirectory& directory,
    TranslationPreferenceStore& preferences)
    : m_context(context)
    , m_directory(directory)
    , m_preferences(preferences)
{}

ApiResponse TranslationPreferenceEndpoints::put(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    const QString conversationId = request.pathArg(QStringLiteral("conversationId"));
    if (!conversationId.startsWith(kDirectPrefix)) {
        throw ApiError::invalidRequest(
            QStringLiteral("only one-to-one conversations have a translation preference"));
    }
    // What follows the prefix is the peer's user id: "c2c_42" gives "42".
    const QString peerId = conversationId.mid(kDirectPrefix.size());
    if (!m_directory.hasUser(peerId)) {
        throw ApiError::notFound(QStringLiteral("CONVERSATION_NOT_FOUND"),
                                 QStringLiteral("conversation not found"));
    }
    const QString language =
        JsonFields::requiredString(request.jsonBody(), QStringLiteral("target_language"));
    if (!isLanguage(language)) {
        throw ApiError(400, QStringLiteral("INVALID_INPUT"),
                       QStringLiteral("invalid input: target_language must be zh, ru or en"));
    }
    // The caller is the owner here. Swapping the two ids would overwrite the peer's choice
    // instead.
    m_preferences.save(userId, peerId, language);
    return ApiResponse::ok(QJsonObject{{QStringLiteral("conversation_id"), conversationId},
                                       {QStringLiteral("target_language"), language}});
}

ApiResponse TranslationPreferenceEndpoints::get(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    const QString peerId = request.pathArg(QStringLiteral("peerUserId"));
    if (!m_directory.hasUser(peerId)) {
        throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"),
                                 QStringLiteral("user not found"));
    }
    // The query value is optional, but when given it must name this very chat: for peer "42" only
    // "c2c_42" passes.
    if (request.hasQueryValue(QStringLiteral("conversation_id")) &&
        request.queryValue(QStringLiteral("conversation_id")) != kDirectPrefix + peerId) {
        throw ApiError::invalidRequest(
            QStringLiteral("conversation_id must be the caller's conversation with the user"));
    }
    // Three steps of fallback: the peer's choice for this chat, then the peer's general target
    // language, then "en". The answer therefore always carries a language, even if nothing was
    // ever saved.
    const QString language =
        m_preferences.find(peerId, userId)
            .value_or(m_directory.targetLanguageOf(peerId).value_or(QStringLiteral("en")));
    return ApiResponse::ok(QJsonObject{{QStringLiteral("translation_target_language"), language}});
}

} // namespace localserver
