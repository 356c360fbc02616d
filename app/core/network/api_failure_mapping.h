#pragma once

#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <utility>

// How a repository turns the failures of one backend call into its own exception with a message
// key: a backend error by the repository's table (`mapApiError`), anything else (no answer, an
// unreadable one) logged under `failureLog` and reported as `fallbackKey`.
template <class Exception, class Result, class Mapper>
QCoro::Task<Result> mappingApiFailures(QCoro::Task<Result> call, Mapper mapApiError,
                                       QString failureLog, QString fallbackKey)
{
    try {
        co_return co_await std::move(call);
    } catch (const ApiException& error) {
        throw Exception(mapApiError(error.code()));
    } catch (const std::exception& error) {
        AppLogger::e(failureLog, error);
        throw Exception(fallbackKey);
    }
}

// The decoder of an answer whose data the caller does not read.
inline QJsonObject ignoreApiData(const QJsonObject& data)
{
    return data;
}
