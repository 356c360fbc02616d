#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The length rule of a group name for the fields that take one: the field keeps at most the
// limit in user-perceived characters, and a name to save is checked against the same rule the
// IM service applies.
class GroupNameField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxCharacters READ maxCharacters CONSTANT)

public:
    explicit GroupNameField(QObject* parent = nullptr);

    static int maxCharacters();
    Q_INVOKABLE int count(const QString& text) const;
    // The text cut to the limit (unchanged when within it).
    Q_INVOKABLE QString limited(const QString& text) const;
    // The text key of what is wrong with the trimmed name, or empty when it may be saved.
    Q_INVOKABLE QString problemKey(const QString& text) const;
};
