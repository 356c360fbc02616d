#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace localserver {

// Faults played on chosen endpoints, for every area alike: the dispatcher asks before it runs a
// handler. A fault names a method ("*" for any) and a path, either a route pattern
// ("/api/app/v1/auth/qr-login/tickets/{ticket}") or one concrete path; it waits `delayMs`, then
// answers the envelope (status, code, message) instead of the handler, or, with neither status
// nor code, lets the handler answer late. `remaining` counts the requests it still applies to
// (-1: until removed).
struct Fault {
    int id = 0;
    QString method = QStringLiteral("*");
    QString path;
    int status = 0;
    QString code;
    QString message;
    int delayMs = 0;
    int remaining = 1;

    bool answers() const { return status != 0 || !code.isEmpty(); }
    QJsonObject toJson() const;
    // Reads a fault from the development surface's JSON; throws ApiError INVALID_REQUEST.
    static Fault fromJson(const QJsonObject& json);
};

class FaultInjector {
public:
    int add(Fault fault);
    bool remove(int id);
    void clear();
    QList<Fault> faults() const { return m_faults; }

    // The first fault that applies to this request, counted as used.
    std::optional<Fault> take(const QString& method, const QString& routePattern,
                              const QString& path);

private:
    QList<Fault> m_faults;
    int m_nextId = 1;
};

} // namespace localserver
