/*
 * Turns two kinds of question into QML dialogs and their answers into typed results. Both
 * functions pack the caller's strings into a property map, hand it to DialogPresenter::present and
 * suspend until it returns. The property names must match those that the QML files declare.
 */
#include "shared/widgets/app_dialogs.h"

#include "shared/widgets/dialog_presenter.h"

#include <QUrl>
#include <QVariantMap>

namespace app_dialogs {

namespace {

const QUrl kConfirmDialog(QStringLiteral("qrc:/Varmesh/Widgets/ConfirmDialog.qml"));
const QUrl kTextDialog(QStringLiteral("qrc:/Varmesh/Widgets/TextPromptDialog.qml"));

} // namespace

QCoro::Task<bool> confirm(QQuickItem* context, Confirmation confirmation)
{
    QVariantMap properties{{QStringLiteral("titleText"), confirmation.title},
                           {QStringLiteral("bodyText"), confirmation.text},
                           {QStringLiteral("cancelLabel"), confirmation.cancelLabel},
                           {QStringLiteral("confirmLabel"), confirmation.confirmLabel},
                           {QStringLiteral("destructive"), confirmation.destructive}};
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kConfirmDialog, std::move(properties));
    // A bool is required exactly, since QVariant::toBool would also turn a string such as "yes"
    // into true.
    co_return answer && answer->metaType() == QMetaType::fromType<bool>() && answer->toBool();
}

QCoro::Task<std::optional<QString>> promptText(QQuickItem* context, TextPrompt prompt)
{
    QVariantMap properties{{QStringLiteral("titleText"), prompt.title},
                           {QStringLiteral("hint"), prompt.hint},
                           {QStringLiteral("initialText"), prompt.initialText},
                           {QStringLiteral("cancelLabel"), prompt.cancelLabel},
                           {QStringLiteral("confirmLabel"), prompt.confirmLabel},
                           {QStringLiteral("maxLength"), prompt.maxLength}};
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kTextDialog, std::move(properties));
    // An empty string passes this check, so callers can tell an empty answer from nullopt, which
    // stands for no usable answer.
    if (!answer || answer->metaType() != QMetaType::fromType<QString>()) {
        co_return std::nullopt;
    }
    co_return answer->toString();
}

} // namespace app_dialogs
