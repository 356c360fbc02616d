/*
 * Takes a user's report of another user and stores it as one row of user_reports. A request passes
 * the checks of its fields first, then the database checks that the target exists and shares a
 * one-to-one chat with the reporter, then the limits of the last 24 hours, and only then is it
 * written. Failed checks leave submit as a thrown ApiError; a repeated report is answered as a
 * success with the id of the earlier one.
 */
#include "localserver/reports/report_endpoints.h"

#include "localserver/accounts/user_store.h"
#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_clock.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QSqlQuery>
#include <QTextBoundaryFinder>

namespace localserver {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

const QStringList kReasons{QStringLiteral("spam"),    QStringLiteral("harassment"),
                           QStringLiteral("fraud"),   QStringLiteral("explicit"),
                           QStringLiteral("illegal"), QStringLiteral("other")};

// User-perceived characters, as the report page counts what it lets the user type.
int characterCount(const QString& text)
{
    // The finder starts at 0 and answers -1 past the end, so empty text counts 0. An "e" followed
    // by a combining accent is two UTF-16 units but one character here.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

} // namespace

ReportEndpoints::ReportEndpoints(ServerContext& context)
    : m_context(context)
{}

void ReportEndpoints::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Post, QStringLiteral("/contacts/reports"),
               [this](const ApiRequest& request) { return submit(request); });
}

ApiResponse ReportEndpoints::submit(const ApiRequest& request)
{
    const QString reporter = m_context.authenticate(request);
    const QJsonObject body = request.jsonBody();
    const QString target = JsonFields::requiredString(body, QStringLiteral("target_user_id"));
    const QString reason = JsonFields::requiredString(body, QStringLiteral("reason"));
    const QString description =
        JsonFields::optionalString(body, QStringLiteral("description")).value_or(QString());
    if (!kReasons.contains(reason)) {
        throw ApiError::invalidRequest(
            QStringLiteral("reason must be spam, harassment, fraud, explicit, illegal or other"));
    }
    // The byte limit is tested first, which bounds the text that is walked for characters: 500
    // characters of 25 bytes each make 12500 and pass, while a single letter with 20000 bytes of
    // combining marks is refused.
    if (description.toUtf8().size() > kMaxDescriptionBytes ||
        characterCount(description) > kMaxDescriptionCharacters) {
        throw ApiError::invalidRequest(QStringLiteral("description is longer than %1 characters")
                                           .arg(kMaxDescriptionCharacters));
    }
    if (target == reporter) {
        throw ApiError::invalidRequest(QStringLiteral("a user cannot report themselves"));
    }
    auto* users = m_context.services().find<UserStore>();
    if (!users || !users->exists(target)) {
        throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"), QStringLiteral("no such user"));
    }
    // Only the partner of a one-to-one chat of the reporter's is reported: a friend (the chat is
    // open to them) or a user whose chat the reporter holds.
    if (!m_context.database()
             .exec(QStringLiteral("SELECT 1 FROM im_friendships WHERE owner = ? AND friend = ? "
                                  "UNION ALL SELECT 1 FROM im_conversations WHERE owner = ? AND "
                                  "conv_type = 1 AND target = ?"),
                   {reporter, target, reporter, target})
             .next()) {
        throw ApiError::forbidden(QStringLiteral("no one-to-one chat with this user"));
    }
    // The window slides with the clock rather than starting at midnight. created_at is compared as
    // text, so toIsoTime must keep writing a form that sorts by time.
    const QString dayAgo = toIsoTime(m_context.clock().nowMs() - kDayMs);
    QSqlQuery earlier = m_context.database().exec(
        QStringLiteral("SELECT id FROM user_reports WHERE reporter_id = ? AND target_id = ? AND "
                       "created_at > ? ORDER BY created_at LIMIT 1"),
        {reporter, target, dayAgo});
    // A repeat within the window writes nothing: its new reason and description are dropped. This
    // comes before the count, so a repeat is answered even for a reporter who has reached the
    // limit.
    if (earlier.next()) {
        return ApiResponse::ok({{QStringLiteral("id"), earlier.value(0).toString()}});
    }
    QSqlQuery today = m_context.database().exec(
        QStringLiteral(
            "SELECT COUNT(*) FROM user_reports WHERE reporter_id = ? AND created_at > ?"),
        {reporter, dayAgo});
    // With 20 rows in the window a report of a further user gets the 429; with 19 one more goes
    // through.
    if (today.next() && today.value(0).toInt() >= kMaxReportsPerDay) {
        throw ApiError(429, QStringLiteral("REPORT_TOO_FREQUENT"),
                       QStringLiteral("too many reports today, try again later"));
    }
    const QString id = QStringLiteral("rp_") + SecretTokens::urlSafe(12);
    Transaction transaction(m_context.database());
    // An empty description is stored as NULL, the same as a missing one.
    m_context.database().execWrite(
        QStringLiteral("INSERT INTO user_reports "
                       "(id, reporter_id, target_id, reason, description, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {id, reporter, target, reason, description.isEmpty() ? QVariant() : QVariant(description),
         toIsoTime(m_context.clock().now())});
    transaction.commit();
    return ApiResponse::ok({{QStringLiteral("id"), id}});
}

} // namespace localserver
