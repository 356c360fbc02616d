#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

// One entry the system's open panel returned.
struct PickedFile {
    QString path;
    QString name;
    // 0 or less when the panel does not know it.
    qint64 sizeBytes = 0;
};

// The system's open panel with multiple selection: the user picks files from the computer.
class OpenPanel {
public:
    virtual ~OpenPanel() = default;

    // The chosen files, for any type or only images; an empty list when the user cancelled.
    // Throws when the panel cannot be opened.
    virtual QCoro::Task<QList<PickedFile>> chooseFiles(QString title, bool imagesOnly) = 0;
};
