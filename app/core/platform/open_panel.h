#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

// One file the user chose in the system's open panel.
struct OpenPanelFile {
    QString path;
    // The name the panel shows for it.
    QString name;
    // Its size as the panel reports it; 0 when unknown.
    qint64 sizeBytes = 0;

    friend bool operator==(const OpenPanelFile&, const OpenPanelFile&) = default;
};

// The system's open panel: the user picks one or several existing files.
class OpenPanel {
public:
    virtual ~OpenPanel() = default;

    // The files the user chose, in the panel's order; empty when the user cancelled. With an
    // `imageTypesName` (in the interface language) the panel offers image files only, under
    // that name.
    virtual QCoro::Task<QList<OpenPanelFile>> chooseFiles(QString title, QString imageTypesName,
                                                          bool multiple) = 0;
};
