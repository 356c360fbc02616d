#pragma once

#include "features/learn/models/learn_phrase.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One scenario with its phrases in the order received.
struct LearnScenarioDetail {
    QString title;
    QList<LearnPhrase> phrases;

    // Throws JsonDecodeError when anything in it has the wrong type.
    static LearnScenarioDetail fromJson(const QJsonObject& json);

    bool operator==(const LearnScenarioDetail& other) const = default;
};

Q_DECLARE_METATYPE(LearnScenarioDetail)
