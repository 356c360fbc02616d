/*
 * Runs a two-stage exchange in memory: a puzzle is traded for a pass, and the pass is spent by a
 * later request. answerChallenge removes the puzzle that issueChallenge stored and signs a pass
 * for a close answer; consumePass checks the signature, then finds and removes the pass. All three
 * sweep expired entries before they use the maps, so an entry that is found is also still live.
 */
#include "localserver/captcha/captcha_ledger.h"

#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cmath>

namespace localserver {

namespace {

[[noreturn]] void invalidCaptcha(const QString& message)
{
    throw ApiError(400, QStringLiteral("INVALID_CAPTCHA"), message);
}

} // namespace

// The key is drawn anew for each ledger, so a captcha_output signed by an earlier one fails the
// signature check.
CaptchaLedger::CaptchaLedger(ServerContext& context)
    : m_context(context)
    , m_captchaId(
          context.settings().text(QStringLiteral("captcha_id"), QStringLiteral("local-captcha")))
    , m_key(SecretTokens::urlSafe(32).toLatin1())
{}

void CaptchaLedger::checkCaptchaId(const QString& captchaId) const
{
    if (captchaId != m_captchaId)
        throw ApiError(400, QStringLiteral("INVALID_CAPTCHA_ID"),
                       QStringLiteral("unknown captcha id"));
}

QJsonObject CaptchaLedger::issueChallenge(const QString& captchaId)
{
    checkCaptchaId(captchaId);
    dropExpired();
    const QString lotNumber = SecretTokens::urlSafe(16);
    // bounded excludes its upper end, hence the + 1: bounded(25, 91) gives 25 to 90.
    const int target =
        static_cast<int>(QRandomGenerator::system()->bounded(kTargetMinimum, kTargetMaximum + 1));
    m_challenges.insert(lotNumber, Challenge{target, m_context.clock().nowMs() + kChallengeLifeMs});
    return QJsonObject{{QStringLiteral("lot_number"), lotNumber},
                       {QStringLiteral("target"), target}};
}

QJsonObject CaptchaLedger::answerChallenge(const QString& captchaId, const QString& lotNumber,
                                           double position)
{
    checkCaptchaId(captchaId);
    dropExpired();
    const auto found = m_challenges.constFind(lotNumber);
    if (found == m_challenges.constEnd())
        throw ApiError(410, QStringLiteral("CAPTCHA_EXPIRED"),
                       QStringLiteral("the puzzle is unknown or expired"));
    // Copied out first, because the erase invalidates found. Erasing before the check means that a
    // wrong answer also costs the puzzle.
    const int target = found->target;
    m_challenges.erase(found);
    // NaN compares false with everything and would slip past the tolerance test alone. With target
    // 40, the positions 37 and 43 pass and 43.5 fails.
    if (!std::isfinite(position) || std::abs(position - target) > kTolerance)
        throw ApiError(400, QStringLiteral("CAPTCHA_NOT_PASSED"),
                       QStringLiteral("the answer does not match the puzzle"));

    const QString passToken = SecretTokens::urlSafe(24);
    const QString genTime = QString::number(m_context.clock().nowMs() / 1000);
    // The map holds a hash and not the token, so consumePass must hash the same Latin-1 bytes to
    // find the entry.
    m_passes.insert(SecretTokens::sha256Hex(passToken.toLatin1()),
                    Pass{lotNumber, m_context.clock().nowMs() + kPassLifeMs});
    return QJsonObject{{QStringLiteral("lot_number"), lotNumber},
                       {QStringLiteral("captcha_output"),
                        QString::fromLatin1(signature(lotNumber, passToken, genTime))},
                       {QStringLiteral("pass_token"), passToken},
                       {QStringLiteral("gen_time"), genTime}};
}

// Missing or non-text fields read as empty strings and fail the checks like any other mismatch.
void CaptchaLedger::consumePass(const QJsonObject& fields)
{
    dropExpired();
    const QString lotNumber = fields.value(QStringLiteral("lot_number")).toString();
    const QString output = fields.value(QStringLiteral("captcha_output")).toString();
    const QString passToken = fields.value(QStringLiteral("pass_token")).toString();
    const QString genTime = fields.value(QStringLiteral("gen_time")).toString();
    if (!SecretTokens::equals(output.toLatin1(), signature(lotNumber, passToken, genTime)))
        invalidCaptcha(QStringLiteral("captcha verification failed"));
    const auto pass = m_passes.constFind(SecretTokens::sha256Hex(passToken.toLatin1()));
    // The signature stays valid after the pass is spent, so only the map entry shows that it is
    // unused. The lot number must also be the one the pass was earned with.
    if (pass == m_passes.constEnd() || pass->lotNumber != lotNumber)
        invalidCaptcha(QStringLiteral("captcha pass is unknown, used or expired"));
    m_passes.erase(pass);
}

void CaptchaLedger::reset()
{
    m_challenges.clear();
    m_passes.clear();
}

// The line breaks keep the field borders in the message: lot "ab" with token "c" signs differently
// from lot "a" with token "bc". The 32-byte digest becomes 43 characters without padding.
QByteArray CaptchaLedger::signature(const QString& lotNumber, const QString& passToken,
                                    const QString& genTime) const
{
    const QByteArray message =
        (m_captchaId + u'\n' + lotNumber + u'\n' + passToken + u'\n' + genTime).toUtf8();
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void CaptchaLedger::dropExpired()
{
    const qint64 now = m_context.clock().nowMs();
    // An entry is dead at its expiry millisecond: a puzzle issued at 1000 is dropped from 121000
    // on.
    m_challenges.removeIf([now](const auto& entry) { return entry.value().expiresAtMs <= now; });
    m_passes.removeIf([now](const auto& entry) { return entry.value().expiresAtMs <= now; });
}

} // namespace localserver
