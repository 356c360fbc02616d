/*
 * Holds the demo users' phones, ids and common password, and builds the JSON bodies that the
 * sign-in and phone code endpoints take. signIn posts a passwordLogin body and hands the response
 * to sessionOf; requestCode posts with validCaptcha and then makes a second request to fetch the
 * code. Failures are logged and yield empty values instead of stopping the test, so callers have
 * to check what they get.
 */
#pragma once

// Shared steps of the accounts tests: the demo users, a valid captcha, signing in.
#include "localserver/testing/test_client.h"

#include <QJsonArray>
#include <QTest>

namespace account_fixture {

// Each phone is paired with the id of the same user: tests sign in with the phone and compare or
// post with the id.
inline const QString kWangPhone = QStringLiteral("+8613800138001");
inline const QString kWangId = QStringLiteral("u1000001");
inline const QString kAnnaPhone = QStringLiteral("+79161234567");
inline const QString kAnnaId = QStringLiteral("u1000002");
inline const QString kEmilyPhone = QStringLiteral("+12025550123");
inline const QString kEmilyId = QStringLiteral("u1000003");
inline const QString kDemoPassword = QStringLiteral("Varmesh123");

struct Session {
    QString accessToken;
    QString refreshToken;
    QString userId;
};

inline QJsonObject validCaptcha()
{
    return {{QStringLiteral("lot_number"), QStringLiteral("lot-1")},
            {QStringLiteral("captcha_output"), QStringLiteral("output-1")},
            {QStringLiteral("pass_token"), QStringLiteral("pass-1")},
            {QStringLiteral("gen_time"), QStringLiteral("1714550000")}};
}

inline QJsonObject passwordLogin(const QString& phone, const QString& password)
{
    return {{QStringLiteral("phone"), phone},
            {QStringLiteral("login_type"), QStringLiteral("password")},
            {QStringLiteral("password"), password}};
}

// A key absent from the response becomes an empty string, so a refused sign-in without these keys
// gives a Session with all three fields empty.
inline Session sessionOf(const localserver::TestResponse& response)
{
    const QJsonObject data = response.data();
    return {data.value(QStringLiteral("access_token")).toString(),
            data.value(QStringLiteral("refresh_token")).toString(),
            data.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString()};
}

inline Session signIn(localserver::TestClient& client, const QString& phone = kWangPhone,
                      const QString& password = kDemoPassword)
{
    const localserver::TestResponse response =
        client.post(QStringLiteral("/auth/login"), passwordLogin(phone, password));
    if (!response.isOk())
        qWarning() << "sign-in failed:" << response.body;
    return sessionOf(response);
}

// Asks for a code and reads it from the development outbox.
inline QString requestCode(localserver::TestClient& client, const QString& phone,
                           const QString& scene)
{
    const localserver::TestResponse sent = client.post(
        QStringLiteral("/auth/phone-code"), {{QStringLiteral("phone"), phone},
                                             {QStringLiteral("scene"), scene},
                                             {QStringLiteral("captcha"), validCaptcha()}});
    if (!sent.isOk()) {
        qWarning() << "phone code failed:" << sent.body;
        return {};
    }
    // The phone is percent-encoded because a bare plus sign in a query may be read as a space:
    // +8613800138001 is sent as %2B8613800138001.
    const localserver::TestResponse outbox =
        client.dev("GET", QStringLiteral("/__dev/sms-outbox?phone=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(phone)));
    // Takes the first item, so it relies on the code just sent being listed first for this phone.
    // An empty list passes through as undefined values and ends as an empty string.
    return outbox.data()
        .value(QStringLiteral("items"))
        .toArray()
        .first()
        .toObject()
        .value(QStringLiteral("code"))
        .toString();
}

} // namespace account_fixture
