/*
 * Runs save, partial save and clear through a TokenStorage and reads both tokens back after each
 * step, so that test programs with different stores behind it can share the same expectations.
 */
#pragma once

#include "core/storage/token_storage.h"
#include "support/wait_for_task.h"

#include <QTest>

// What every secure store must show through TokenStorage.
namespace token_storage_checks {

inline void roundTrip(TokenStorage& tokens)
{
    // The store may already hold tokens, so the checks clear it first and then confirm that an
    // absent token reads as nullopt.
    waitForTask(tokens.clear());
    QCOMPARE(waitForTask(tokens.readAccessToken()), std::nullopt);
    QCOMPARE(waitForTask(tokens.readRefreshToken()), std::nullopt);

    waitForTask(tokens.saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
    QCOMPARE(waitForTask(tokens.readAccessToken()), QStringLiteral("access-1"));
    QCOMPARE(waitForTask(tokens.readRefreshToken()), QStringLiteral("refresh-1"));

    // A session without a refresh token keeps the stored one.
    waitForTask(tokens.saveTokens(QStringLiteral("access-2"), std::nullopt));
    QCOMPARE(waitForTask(tokens.readAccessToken()), QStringLiteral("access-2"));
    QCOMPARE(waitForTask(tokens.readRefreshToken()), QStringLiteral("refresh-1"));

    waitForTask(tokens.clear());
    QCOMPARE(waitForTask(tokens.readAccessToken()), std::nullopt);
    QCOMPARE(waitForTask(tokens.readRefreshToken()), std::nullopt);
}

} // namespace token_storage_checks
