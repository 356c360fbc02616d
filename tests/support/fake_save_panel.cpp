/*
 * Logs each request's title and suggested name at matching indexes, then returns the prepared
 * path.
 */
#include "support/fake_save_panel.h"

QCoro::Task<std::optional<QString>> FakeSavePanel::chooseSavePath(QString title,
                                                                  QString suggestedName)
{
    m_titles.append(title);
    m_suggestedNames.append(suggestedName);
    co_return m_answer;
}
