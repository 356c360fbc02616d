#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>

// The state of an asynchronous computation: loading, a value, or the error it failed with.
// A loading or failed value may still carry the value of an earlier computation, so a view can
// keep showing it while the holder reloads.
template <class T> class AsyncValue final {
public:
    enum class Status { Loading, Data, Error };

    // Loading, with no value yet.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }

    static AsyncValue data(T value)
    {
        AsyncValue result;
        result.m_status = Status::Data;
        result.m_value.emplace(std::move(value));
        return result;
    }

    static AsyncValue error(QString message, std::exception_ptr exception = {})
    {
        AsyncValue result;
        result.m_status = Status::Error;
        result.m_errorMessage = std::move(message);
        result.m_exception = std::move(exception);
        return result;
    }

    // This value, carrying the value of `previous` when it has none of its own.
    AsyncValue withPreviousValue(const AsyncValue& previous) const
    {
        AsyncValue result = *this;
        if (!result.m_value && previous.m_value) {
            result.m_value = previous.m_value;
        }
        return result;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasError() const { return m_status == Status::Error; }
    // True for data, and for loading or errors that carry an earlier value.
    bool hasValue() const { return m_value.has_value(); }

    const std::optional<T>& value() const { return m_value; }
    const QString& errorMessage() const { return m_errorMessage; }
    const std::exception_ptr& exception() const { return m_exception; }

    bool operator==(const AsyncValue& other) const = default;

private:
    Status m_status = Status::Loading;
    std::optional<T> m_value;
    QString m_errorMessage;
    std::exception_ptr m_exception;
};
