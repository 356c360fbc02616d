#pragma once

#include "im/im_codes.h"
#include "im/im_result.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

namespace im {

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
        auto* app = QCoreApplication::instance();
        if (app == nullptr) {
            m_state->deliver();
            return;
        }
        QMetaObject::invokeMethod(
            app, [state = m_state] { state->deliver(); }, Qt::QueuedConnection);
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

} // namespace im
