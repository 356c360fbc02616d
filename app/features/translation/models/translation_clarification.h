#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The question the backend asks back when a text is ambiguous, with the readings to choose from.
struct TranslationClarification {
    QStringList options{};
    QString question{};

    // Throws JsonDecodeError when `question` is not a text.
    static TranslationClarification fromJson(const QJsonObject& json);
};
