#pragma once

#include "core/platform/url_opener.h"

#include <QList>

// A URL opener that keeps what it was asked to open. It answers `accepts`, or throws
// UrlOpenerError while failing is switched on.
class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;

    const QList<QUrl>& opened() const { return m_opened; }
    void setAccepts(bool accepts) { m_accepts = accepts; }
    void setFailing(bool failing) { m_failing = failing; }

private:
    QList<QUrl> m_opened;
    bool m_accepts = true;
    bool m_failing = false;
};
