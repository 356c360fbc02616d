#include "support/fake_open_panel.h"

QCoro::Task<QList<OpenPanelFile>> FakeOpenPanel::chooseFiles(QString, bool imagesOnly,
                                                             bool multiple)
{
    ++m_opened;
    m_imagesOnly = imagesOnly;
    m_multiple = multiple;
    co_return m_answer;
}
