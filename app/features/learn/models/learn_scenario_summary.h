#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

// One scenario of the list, as the learn page's card shows it.
class LearnScenarioSummary {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString iconKey MEMBER iconKey)

public:
    QString id;
    QString title;
    QString iconKey;

    // Throws JsonDecodeError when a member has the wrong type.
    static LearnScenarioSummary fromJson(const QJsonObject& json);

    bool operator==(const LearnScenarioSummary& other) const = default;
};

Q_DECLARE_METATYPE(LearnScenarioSummary)
