#pragma once

#include "core/platform/open_panel.h"

// An open panel that answers the files it was given (none: the user cancels) and counts how
// often it was opened and with which filter.
class FakeOpenPanel final : public OpenPanel {
public:
    QCoro::Task<QList<OpenPanelFile>> chooseFiles(QString title, QString imageTypesName,
                                                  bool multiple) override;

    void answer(QList<OpenPanelFile> files) { m_answer = std::move(files); }
    int opened() const { return m_opened; }
    bool lastImagesOnly() const { return !m_imageTypesName.isEmpty(); }
    QString lastImageTypesName() const { return m_imageTypesName; }
    bool lastMultiple() const { return m_multiple; }

private:
    QList<OpenPanelFile> m_answer;
    int m_opened = 0;
    QString m_imageTypesName;
    bool m_multiple = false;
};
