#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The system's save panel: the user picks where a file goes.
class SavePanel {
public:
    virtual ~SavePanel() = default;

    // The path the user chose, with `suggestedName` offered first; none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title,
                                                               QString suggestedName) = 0;
};
