#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

// One phrase of a scenario in Chinese with its Russian equivalent.
class LearnPhrase {
    Q_GADGET
    Q_PROPERTY(QString chinese MEMBER chinese)
    Q_PROPERTY(QString russian MEMBER russian)

public:
    QString chinese;
    QString russian;

    // Throws JsonDecodeError when a member has the wrong type.
    static LearnPhrase fromJson(const QJsonObject& json);

    bool operator==(const LearnPhrase& other) const = default;
};

Q_DECLARE_METATYPE(LearnPhrase)
