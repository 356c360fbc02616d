#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace im {

// The answer of every SDK operation: code 0 is success; anything else comes with a text
// for the logs. Queries carry their value in `data` on success.
template <typename T> struct ImResult {
    int code = 0;
    QString desc;
    std::optional<T> data;

    bool ok() const { return code == 0; }

    static ImResult success(T value) { return ImResult{0, QString(), std::move(value)}; }
    static ImResult failure(int failureCode, QString text)
    {
        return ImResult{failureCode, std::move(text), std::nullopt};
    }

    // Carries a failure over to an answer of another type.
    template <typename U> static ImResult failureOf(const ImResult<U>& other)
    {
        return failure(other.code, other.desc);
    }
};

template <> struct ImResult<void> {
    int code = 0;
    QString desc;

    bool ok() const { return code == 0; }

    static ImResult success() { return ImResult{}; }
    static ImResult failure(int failureCode, QString text)
    {
        return ImResult{failureCode, std::move(text)};
    }

    template <typename U> static ImResult failureOf(const ImResult<U>& other)
    {
        return failure(other.code, other.desc);
    }
};

} // namespace im
