#pragma once

#include "localserver/captcha/captcha_pass_verifier.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace localserver {

class ServerContext;

// The stand-in captcha service's memory: the puzzles handed to verification pages and the passes
// they earned. A puzzle is a position on a slider track; the page's answer is checked once, and a
// close answer earns a pass whose captcha_output is an HMAC over the other fields under a key that
// lives as long as the process. Passes are single-use and expire; nothing of this survives a
// restart, which only means a user solves a fresh puzzle.
class CaptchaLedger final : public CaptchaPassVerifier {
public:
    static constexpr qint64 kChallengeLifeMs = 2 * 60 * 1000;
    static constexpr qint64 kPassLifeMs = 10 * 60 * 1000;
    static constexpr int kTolerance = 3;
    static constexpr int kTargetMinimum = 25;
    static constexpr int kTargetMaximum = 90;

    explicit CaptchaLedger(ServerContext& context);

    // The captcha id the clients of this server are configured with.
    QString captchaId() const { return m_captchaId; }

    // A new puzzle: {"lot_number", "target"} (target: 25 to 90, percent of the track).
    // Throws ApiError INVALID_CAPTCHA_ID (400) for another captcha id.
    QJsonObject issueChallenge(const QString& captchaId);

    // Checks the page's answer and uses the puzzle up: a position within 3 of the target earns a
    // pass {"lot_number", "captcha_output", "pass_token", "gen_time"}. Throws ApiError
    // INVALID_CAPTCHA_ID, CAPTCHA_EXPIRED (410, unknown or expired puzzle) or CAPTCHA_NOT_PASSED
    // (400).
    QJsonObject answerChallenge(const QString& captchaId, const QString& lotNumber,
                                double position);

    void consumePass(const QJsonObject& fields) override;

    void reset();

private:
    struct Challenge {
        int target = 0;
        qint64 expiresAtMs = 0;
    };
    struct Pass {
        QString lotNumber;
        qint64 expiresAtMs = 0;
    };

    void checkCaptchaId(const QString& captchaId) const;
    QByteArray signature(const QString& lotNumber, const QString& passToken,
                         const QString& genTime) const;
    void dropExpired();

    ServerContext& m_context;
    QString m_captchaId;
    QByteArray m_key;
    QHash<QString, Challenge> m_challenges;
    // By the SHA-256 of the pass token.
    QHash<QString, Pass> m_passes;
};

} // namespace localserver
