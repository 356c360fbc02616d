#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QQuickItem;

// A confirmation and a text prompt that several pages ask, shown modally over the window of
// `context`.
namespace app_dialogs {

struct Confirmation {
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    // The confirming action in the error colour.
    bool destructive = false;
};

// True only when the user chose the confirming action; false when the dialog was cancelled,
// dismissed or could not be shown.
QCoro::Task<bool> confirm(QQuickItem* context, Confirmation confirmation);

struct TextPrompt {
    QString title;
    QString hint;
    QString initialText;
    QString cancelLabel;
    QString confirmLabel;
    // The field takes no more characters than this, and shows its counter.
    int maxLength = 0;
};

// The text of the field, as typed, when the user confirmed or pressed Enter; none when the
// dialog was cancelled, dismissed or could not be shown.
QCoro::Task<std::optional<QString>> promptText(QQuickItem* context, TextPrompt prompt);

} // namespace app_dialogs
