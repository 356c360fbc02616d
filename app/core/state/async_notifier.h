#pragma once

#include "core/state/async_retry_policy.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <optional>

// Whether an asynchronous holder's failed computation is run again.
enum class AsyncRetries {
    // The failure is the holder's state.
    none,
    // The container's retry policy runs it again.
    containerPolicy,
};

// A holder whose value is computed by a coroutine. Its state is loading until the computation
// finishes, then the value or the error it failed with. A failure is final unless the holder
// asks for retries (AsyncRetries::containerPolicy): then the container's retry policy runs the
// computation again (by default up to 10 more times, after 200 ms, doubling up to 6.4 s) and the
// state stays loading while a retry is due. Each attempt is a fresh build: its dispose callbacks
// run and its dependencies are declared again. A rebuild or disposal cancels a due retry, and a
// result that arrives after them is dropped.
//
// `build` declares its watches and listens before its first co_await and, like every coroutine
// of a holder, returns as soon as a QPointer to the holder is null after a co_await.
template <class T> class AsyncNotifier : public BasicNotifier<AsyncValue<T>> {
protected:
    explicit AsyncNotifier(AsyncRetries retries = AsyncRetries::none)
        : m_retries(retries)
    {
        m_retryTimer.setSingleShot(true);
        QObject::connect(&m_retryTimer, &QTimer::timeout, this, [this]() {
            m_retryDue = true;
            this->rebuildQuietly();
            m_retryDue = false;
        });
    }

    virtual QCoro::Task<T> build(Ref& ref) = 0;

private:
    void runBuild(Ref& ref) final
    {
        if (!m_retryDue) {
            m_retryTimer.stop();
            m_failedAttempts = 0;
            this->applyBuiltState(AsyncValue<T>::loading().withPreviousValue(this->state()));
        }
        settle(ref, ++m_attempt);
    }

    void dropBuild() final
    {
        ++m_attempt;
        m_retryDue = false;
        m_retryTimer.stop();
    }

    QCoro::Task<> settle(Ref& ref, quint64 attempt)
    {
        QPointer<AsyncNotifier> self(this);
        std::optional<T> value;
        std::exception_ptr exception;
        QString message;
        try {
            value.emplace(co_await build(ref));
        } catch (const std::exception& error) {
            exception = std::current_exception();
            message = QString::fromUtf8(error.what());
        } catch (...) {
            exception = std::current_exception();
            message = QStringLiteral("Unknown error");
        }
        if (!self || attempt != m_attempt) {
            co_return;
        }
        if (value) {
            this->setState(AsyncValue<T>::data(std::move(*value)));
            co_return;
        }
        const AsyncRetryPolicy& policy = ref.container().asyncRetryPolicy();
        if (m_retries == AsyncRetries::containerPolicy && m_failedAttempts < policy.maxRetries) {
            ++m_failedAttempts;
            m_retryTimer.start(policy.delayBefore(m_failedAttempts));
            co_return;
        }
        this->setState(AsyncValue<T>::error(message, exception).withPreviousValue(this->state()));
    }

    const AsyncRetries m_retries;
    QTimer m_retryTimer;
    quint64 m_attempt = 0;
    int m_failedAttempts = 0;
    bool m_retryDue = false;
};
