#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace localserver {

class ServerContext;

// Phone verification codes per (phone, scene): 6 digits, valid for 5 minutes, dead after 5 wrong
// tries, single use, at most one per 60 s. No SMS can be sent here: a code goes to the server log
// and to the outbox that the development surface reads. The database keeps only a hash.
class PhoneCodeService {
public:
    struct OutboxEntry {
        QString phone;
        QString scene;
        QString code;
        qint64 sentAtMs = 0;
        qint64 expiresAtMs = 0;

        QJsonObject toJson() const;
    };

    explicit PhoneCodeService(ServerContext& context);

    static bool isKnownScene(const QString& scene);

    // Sends a new code; answers the seconds until the next may be asked for. Throws ApiError
    // PHONE_CODE_TOO_FREQUENT (429) inside that wait.
    int send(const QString& phone, const QString& scene);
    // Uses up the code when it is right; throws ApiError INVALID_PHONE_CODE (400) when there is
    // none, it expired, was used, had too many wrong tries, or does not match (counted as a try).
    void consume(const QString& phone, const QString& scene, const QString& code);

    // Newest first; all phones when `phone` is empty.
    QList<OutboxEntry> outbox(const QString& phone = {}) const;
    void clearOutbox() { m_outbox.clear(); }

private:
    static QString codeHash(const QString& phone, const QString& scene, const QString& code);

    ServerContext& m_context;
    QList<OutboxEntry> m_outbox;
};

} // namespace localserver
