#pragma once

#include "core/platform/save_panel.h"

#include <QStringList>

// A save panel that answers the path it was given (none: the user cancels) and keeps what it
// was shown.
class FakeSavePanel final : public SavePanel {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title,
                                                       QString suggestedName) override;

    void answer(std::optional<QString> path) { m_answer = std::move(path); }
    const QStringList& titles() const { return m_titles; }
    const QStringList& suggestedNames() const { return m_suggestedNames; }

private:
    std::optional<QString> m_answer;
    QStringList m_titles;
    QStringList m_suggestedNames;
};
