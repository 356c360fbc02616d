#pragma once

#include <QObject>
#include <QUrl>

namespace captcha {

class CaptchaSession;

// The embedding UI's part of a verification: it shows the service's page to the user (in a web
// view over the window) and tells the session what the page does.
class VerificationPresenter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the page at `url`. While it is shown, the presenter reports the page's loads and
    // navigations to `session` (CaptchaSession::pageLoaded, pageNavigating) and a close by the
    // user (CaptchaSession::pageClosed). Showing a page replaces one that is shown.
    virtual void present(CaptchaSession& session, const QUrl& url) = 0;

    // Takes the page away; nothing is reported for it any more.
    virtual void dismiss() = 0;
};

} // namespace captcha
