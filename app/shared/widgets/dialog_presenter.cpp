/*
 * Creates a QML dialog, opens it and suspends the calling coroutine until an answer or the
 * dialog's destruction arrives. Both events lead to finish, which stores the result and emits done
 * to resume present. The private presenter object lives in the coroutine frame and exists to
 * receive those signals.
 */
#include "shared/widgets/dialog_presenter.h"

#include "core/logger/app_logger.h"

#include <QCoroSignal>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

QCoro::Task<std::optional<QVariant>>
DialogPresenter::present(QQuickItem* context, const QUrl& component, QVariantMap properties)
{
    QQuickWindow* window = context ? context->window() : nullptr;
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!window || !engine) {
        co_return std::nullopt;
    }
    QQmlComponent factory(engine, component);
    properties.insert(QStringLiteral("parent"), QVariant::fromValue(window->contentItem()));
    // A component with errors must not reach creation: Qt crashes creating it with properties.
    QObject* dialog = factory.isReady() ? factory.createWithInitialProperties(properties) : nullptr;
    if (!dialog) {
        AppLogger::e(QStringLiteral("Dialog could not be created: ") + factory.errorString());
        co_return std::nullopt;
    }
    // The C++ side owns the dialog, so the QML garbage collector cannot take it during the wait;
    // the window's content item deletes it as its parent.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(window->contentItem());

    // Lives as long as the wait; it ends with the dialog's result or with the dialog.
    const std::unique_ptr<DialogPresenter> presenter(new DialogPresenter());
    // The signal is declared in QML, so it can be connected by name only.
    connect(dialog, SIGNAL(answered(QVariant)), presenter.get(), SLOT(onDialogFinished(QVariant)));
    DialogPresenter* raw = presenter.get();
    connect(dialog, &QObject::destroyed, raw, [raw]() { raw->finish(std::nullopt); });
    QMetaObject::invokeMethod(dialog, "open");

    const QPointer<QObject> shown(dialog);
    // If open already led to a result, done has been emitted and waiting for it now would not end.
    if (!raw->m_finished) {
        co_await qCoro(raw, &DialogPresenter::done);
    }
    if (shown) {
        disconnect(shown, nullptr, raw, nullptr);
        shown->deleteLater();
    }
    co_return raw->m_result;
}

void DialogPresenter::onDialogFinished(const QVariant& result)
{
    finish(result);
}

void DialogPresenter::finish(std::optional<QVariant> result)
{
    // The first result wins: a later destruction of the dialog cannot replace its answer with
    // nullopt.
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_result = std::move(result);
    Q_EMIT done();
}

QVariant DialogPresenter::plainAnswer(const std::optional<QVariant>& answer)
{
    if (!answer) {
        return {};
    }
    if (answer->metaType() == QMetaType::fromType<QJSValue>()) {
        return answer->value<QJSValue>().toVariant();
    }
    return *answer;
}
