#pragma once

#include "core/logger/app_logger.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// The program's log, kept in memory for a test: installed once per test program as the output
// of the shared log writer.
class CapturedLog final {
public:
    static CapturedLog& install()
    {
        static CapturedLog* log = [] {
            auto* created = new CapturedLog();
            AppLogger::init([created](const QString& line) {
                if (created->m_failing) {
                    throw std::runtime_error("the log output failed");
                }
                created->m_lines.append(line);
            });
            return created;
        }();
        return *log;
    }

    const QStringList& lines() const { return m_lines; }
    QString text() const { return m_lines.join(u'\n'); }
    bool contains(const QString& fragment) const { return text().contains(fragment); }
    void clear() { m_lines.clear(); }
    // While set, writing a line throws, as a broken console would.
    void setFailing(bool failing) { m_failing = failing; }

private:
    CapturedLog() = default;
    QStringList m_lines;
    bool m_failing = false;
};
