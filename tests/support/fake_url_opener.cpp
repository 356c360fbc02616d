/*
 * An address is recorded even when the answer is false, but not when the call throws.
 */
#include "support/fake_url_opener.h"

bool FakeUrlOpener::openUrl(const QUrl& url)
{
    if (m_failing) {
        throw UrlOpenerError("the desktop has no handler for the address");
    }
    m_opened.append(url);
    return m_accepts;
}
