#pragma once

#include "im/im_codes.h"
#include "im/im_result.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <optional>

namespace im {

namespace detail {

// What queued answers are delivered through: an object of the application's that goes before
// the application tears down its event queue, so an answer still waiting then is dropped (and
// its future cancelled) outside that teardown. Null when there is no application.
QObject* deliveryContext();

} // namespace detail

// The producing side of one asynchronous SDK answer. The answer is always delivered from the
// event loop, never inside the call that started the operation, and every future gets a result:
// a promise dropped unanswered answers 90006.
template <typename T> class ImPromise {
public:
    ImPromise()
        : m_state(std::make_shared<State>())
    {
        m_state->promise.start();
    }

    QFuture<ImResult<T>> future() const { return m_state->promise.future(); }

    // Only the first answer counts.
    void finish(ImResult<T> result) const
    {
        if (m_state->answer) {
            return;
        }
        m_state->answer = std::move(result);
        auto* context = detail::deliveryContext();
        if (context == nullptr) {
            m_state->deliver();
            return;
        }
        QMetaObject::invokeMethod(
            context, [state = m_state] { state->deliver(); }, Qt::QueuedConnection);
    }

    bool isAnswered() const { return m_state->answer.has_value(); }

    static QFuture<ImResult<T>> answered(ImResult<T> result)
    {
        ImPromise promise;
        promise.finish(std::move(result));
        return promise.future();
    }

private:
    struct State {
        QPromise<ImResult<T>> promise;
        std::optional<ImResult<T>> answer;
        bool delivered = false;

        void deliver()
        {
            if (delivered) {
                return;
            }
            delivered = true;
            promise.addResult(answer.value_or(
                ImResult<T>::failure(code::kCancelled, QStringLiteral("cancelled"))));
            promise.finish();
        }

        ~State() { deliver(); }
    };

    std::shared_ptr<State> m_state;
};

// Calls `handler` with the answer of `future` when it arrives, unless `context` is gone by then.
// (QFuture::then with a context object needs that object to outlive the answer, which an object
// destroyed with calls in flight does not.)
template <typename T, typename Handler>
void onAnswer(QFuture<ImResult<T>> future, QObject* context, Handler handler)
{
    future.then([context = QPointer<QObject>(context),
                 handler = std::move(handler)](const ImResult<T>& answer) mutable {
        if (!context.isNull()) {
            handler(answer);
        }
    });
}

} // namespace im
