/*
 * Sets the clipboard text, then reads it back to confirm that the write took effect.
 */
#include "shared/text/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>

bool copyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    clipboard->setText(text);
    return clipboard->text() == text;
}
