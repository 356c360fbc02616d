/*
 * Each call appends one line of text to `calls` and finishes without waiting, so a test can
 * compare the order of what the session asked for; with `failConnect` set, a connect is logged
 * first and then throws.
 */
#pragma once

#include "features/auth/providers/im_session_link.h"

#include <QStringList>

#include <stdexcept>

// Stands in for the IM connection: records what the session asks of it.
class RecordingImLink final : public ImSessionLink {
public:
    QCoro::Task<void> connectIm() override
    {
        calls.append(QStringLiteral("connect"));
        if (failConnect) {
            throw std::runtime_error("IM service unreachable");
        }
        co_return;
    }

    QCoro::Task<void> disconnectIm() override
    {
        calls.append(QStringLiteral("disconnect"));
        co_return;
    }

    QCoro::Task<void> syncSelfProfile(QString nickName, QString faceUrl) override
    {
        calls.append(QStringLiteral("sync ") + nickName + u' ' + faceUrl);
        co_return;
    }

    QStringList calls;
    bool failConnect = false;
};
