/*
 * Every call counts, overwrites the last filter and returns the same prepared files again.
 */
#include "support/fake_open_panel.h"

QCoro::Task<QList<OpenPanelFile>> FakeOpenPanel::chooseFiles(QString, QString imageTypesName,
                                                             bool multiple)
{
    ++m_opened;
    m_imageTypesName = imageTypesName;
    m_multiple = multiple;
    co_return m_answer;
}
