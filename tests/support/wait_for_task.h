#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

// Runs the event loop until `task` finishes and gives its result, or throws what it threw.
// QCoro::waitFor cannot stand in: when the task throws, it never returns.
template <class T> T waitForTask(QCoro::Task<T> task) {
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    const auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                result.emplace(co_await task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    run();
    if (!finished) {
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return *std::move(result);
    }
}
