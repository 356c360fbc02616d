/*
 * Serves the profile update of a signed-in user. The handler loads the user's record, lays the
 * checked fields of the JSON body over that copy, and saves it in one call at the end. A field
 * that fails its check throws before the save, so a request is stored as a whole or not at all.
 */
#include "localserver/accounts/profile_endpoints.h"

#include "localserver/accounts/account_services.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QSet>
#include <QUrl>

namespace localserver {

namespace {

constexpr qsizetype kMaxDisplayName = 64;
constexpr qsizetype kMaxCountry = 64;
constexpr qsizetype kMaxBio = 200;
constexpr qsizetype kMaxAvatarUrl = 2048;

// Three outcomes matter to the callers: nullopt means leave the field alone, an empty text means
// it was given but blank, and other text is the new value. The length is checked after trimming,
// in UTF-16 units, so outer spaces do not count but an emoji outside the basic plane counts as
// two.
std::optional<QString> trimmedText(const QJsonObject& body, const QString& key, qsizetype maxLength)
{
    std::optional<QString> value = JsonFields::optionalString(body, key);
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.size() > maxLength)
        throw ApiError::invalidRequest(
            QStringLiteral("%1 is longer than %2 characters").arg(key).arg(maxLength));
    return trimmed;
}

bool isWebUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

ProfileEndpoints::ProfileEndpoints(AccountServices& services)
    : m_services(services)
{}

void ProfileEndpoints::registerRoutes(ApiRouter& router)
{
    // The lambda keeps this, so the object must outlive the router's use of the route.
    router.api(HttpMethod::Post, QStringLiteral("/auth/profile"),
               [this](const ApiRequest& r) { return updateProfile(r); });
}

ApiResponse ProfileEndpoints::updateProfile(const ApiRequest& request)
{
    const QString userId = m_services.context.authenticate(request);
    std::optional<UserRecord> user = m_services.users.findById(userId);
    // A token can name a user whose record is not found; that is answered like a missing sign-in.
    if (!user)
        throw ApiError::unauthorized();
    const QJsonObject body = request.jsonBody();

    if (const auto displayName =
            trimmedText(body, QStringLiteral("display_name"), kMaxDisplayName)) {
        // The one free text that may not be cleared: a name of spaces trims to empty and is
        // refused, while a blank country or bio is stored as empty.
        if (displayName->isEmpty())
            throw ApiError::invalidRequest(QStringLiteral("display_name must not be empty"));
        user->displayName = *displayName;
    }
    if (const auto avatarUrl = trimmedText(body, QStringLiteral("avatar_url"), kMaxAvatarUrl)) {
        // An empty text skips the URL check and removes the avatar.
        if (!avatarUrl->isEmpty() && !isWebUrl(*avatarUrl))
            throw ApiError::invalidRequest(
                QStringLiteral("avatar_url must be an http or https URL"));
        user->avatarUrl = *avatarUrl;
    }
    // The length limit borrowed from the display name merely caps the input; the set below
    // decides. Its empty entry lets a user withdraw the answer. Case counts here, so "Male" is
    // refused.
    if (const auto gender = trimmedText(body, QStringLiteral("gender"), kMaxDisplayName)) {
        static const QSet<QString> genders{QString(), QStringLiteral("male"),
                                           QStringLiteral("female"), QStringLiteral("other")};
        if (!genders.contains(*gender))
            throw ApiError::invalidRequest(
                QStringLiteral("gender must be male, female, other or empty"));
        user->gender = *gender;
    }
    if (const auto country = trimmedText(body, QStringLiteral("country"), kMaxCountry))
        user->country = *country;
    if (const auto bio = trimmedText(body, QStringLiteral("bio"), kMaxBio))
        user->bio = *bio;
    if (const auto automatic = JsonFields::optionalBool(body, QStringLiteral("translation_auto")))
        user->translationAuto = *automatic;
    if (const auto target =
            JsonFields::optionalString(body, QStringLiteral("translation_target_language"))) {
        // Lowered before the lookup, unlike gender, so " ZH " is stored as "zh". The set has no
        // empty entry, so this setting can be changed but not cleared.
        const QString language = target->trimmed().toLower();
        static const QSet<QString> languages{QStringLiteral("zh"), QStringLiteral("ru"),
                                             QStringLiteral("en")};
        if (!languages.contains(language))
            throw ApiError::invalidRequest(
                QStringLiteral("translation_target_language must be zh, ru or en"));
        user->translationTargetLanguage = language;
    }
    if (const auto showOriginal =
            JsonFields::optionalBool(body, QStringLiteral("translation_show_original")))
        user->translationShowOriginal = *showOriginal;

    return ApiResponse::ok(m_services.users.updateProfile(*user).toAuthUserJson());
}

} // namespace localserver
