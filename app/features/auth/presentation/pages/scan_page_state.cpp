/*
 * Takes detected codes, finds a QR-login ticket among them and lets the phone's user confirm or
 * refuse the desktop's sign-in. codesDetected() starts handleTicket(), whose answer fills the
 * dialog; confirm() or cancel() then starts the matching coroutine. The processing flag is set
 * from the moment a ticket is found until a failure or a cancel, and new codes are ignored
 * meanwhile. Within the dialog, m_dialogBusy keeps a second press from sending another request.
 */
#include "features/auth/presentation/pages/scan_page_state.h"

#include "app_engine.h"
#include "core/config/app_config.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/data/qr_login_repository.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/utils/qr_login_link_reader.h"

#include <QPointer>
#include <QUrl>

namespace {

// Shortest time between two toasts about an unrecognised code.
constexpr qint64 kInvalidToastGapMs = 2000;

} // namespace

ScanPageState::ScanPageState(QObject* parent)
    : QObject(parent)
{}

ScanPageState::~ScanPageState() = default;

void ScanPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        // Only the host of the configured address is passed on; scanned links are read against it.
        attach(engine->container(), QUrl(AppConfig::qrLoginBaseUrl()).host());
    }
}

void ScanPageState::attach(ProviderContainer& container, const QString& webHost)
{
    m_container = &container;
    m_webHost = webHost;
}

const AppLocalizations& ScanPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

QString ScanPageState::dialogQuestion() const
{
    // The label is empty when the backend sent neither a system nor a name, and the question still
    // needs a noun.
    const QString device = m_deviceLabel.isEmpty() ? QStringLiteral("desktop") : m_deviceLabel;
    return texts().text(QStringLiteral("scanDialogQuestion")).arg(device);
}

void ScanPageState::setProcessing(bool processing)
{
    if (processing != m_processing) {
        m_processing = processing;
        Q_EMIT processingChanged();
    }
}

// The parameter hides the texts() method in this body; the toast's text is looked up in
// showInvalidCodeToast() instead.
void ScanPageState::codesDetected(const QStringList& texts)
{
    if (m_processing || !m_container) {
        return;
    }
    QString text;
    // The first non-empty text alone is tried; later ones are not looked at even if it holds no
    // ticket.
    for (const QString& candidate : texts) {
        if (!candidate.isEmpty()) {
            text = candidate;
            break;
        }
    }
    if (text.isEmpty()) {
        return;
    }
    const std::optional<QString> ticket = qr_login_link_reader::ticketOf(text, m_webHost);
    if (!ticket) {
        showInvalidCodeToast();
        return;
    }
    // Set before the coroutine starts, so codes reported while the request runs are dropped.
    setProcessing(true);
    handleTicket(*ticket);
}

void ScanPageState::showInvalidCodeToast()
{
    // A timer never started is invalid, so the first toast passes. After a toast at 0 ms, calls at
    // 500 and 1900 ms stay silent and one at 2000 ms shows again; silent calls do not restart the
    // timer.
    if (m_sinceInvalidToast.isValid() && m_sinceInvalidToast.elapsed() < kInvalidToastGapMs) {
        return;
    }
    m_sinceInvalidToast.start();
    Q_EMIT toastError(texts().text(QStringLiteral("scanUnrecognizedCode")));
}

void ScanPageState::showFailure(const std::exception_ptr& failure)
{
    // Rethrown only to sort the stored exception by type; nothing leaves this method.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& error) {
        // Unauthorized here means that the phone itself is not signed in, so the user gets that
        // hint instead of the general message.
        Q_EMIT toastError(error.messageKey() == QLatin1String("errorUnauthorized")
                              ? texts().text(QStringLiteral("scanLoginOnPhoneFirst"))
                              : texts().errorMessage(error.messageKey()));
    } catch (...) {
        Q_EMIT toastError(texts().errorMessage(QStringLiteral("errorRequestFailed")));
    }
}

// The ticket is taken by value because the caller's copy is a local that is gone once this
// coroutine suspends.
QCoro::Task<void> ScanPageState::handleTicket(QString ticket)
{
    QPointer self(this);
    QrLoginRepository& repository = m_container->read(qrLoginRepositoryProvider);
    std::exception_ptr failure;
    try {
        const QrLoginScanResult result = co_await repository.scanTicket(ticket);
        if (!self) {
            co_return;
        }
        m_ticket = ticket;
        m_deviceLabel = result.device.label();
        m_dialogBusy = false;
        Q_EMIT dialogChanged();
        // Processing stays set while the dialog is open, so another code cannot replace the ticket
        // being asked about.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        showFailure(failure);
        setProcessing(false);
    }
}

// Leaves the processing flag alone: each caller decides whether scanning may go on.
void ScanPageState::closeDialog()
{
    m_ticket.clear();
    m_deviceLabel.clear();
    m_dialogBusy = false;
    Q_EMIT dialogChanged();
}

void ScanPageState::confirm()
{
    if (!dialogOpen() || m_dialogBusy) {
        return;
    }
    // Set before the request starts, so neither button can send a second one for the same ticket.
    m_dialogBusy = true;
    Q_EMIT dialogChanged();
    confirmTicket();
}

void ScanPageState::cancel()
{
    if (!dialogOpen() || m_dialogBusy) {
        return;
    }
    m_dialogBusy = true;
    Q_EMIT dialogChanged();
    cancelTicket();
}

QCoro::Task<void> ScanPageState::confirmTicket()
{
    // Guards against the page being destroyed during the await; members are touched afterwards
    // only if it is still there.
    QPointer self(this);
    QrLoginRepository& repository = m_container->read(qrLoginRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository.confirmTicket(m_ticket);
        if (!self) {
            co_return;
        }
        // The processing flag stays set: the page is leaving.
        closeDialog();
        Q_EMIT toastSuccess(texts().text(QStringLiteral("scanDesktopLoggedIn")));
        Q_EMIT finished();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // The dialog is cleared before the toast, and new codes are accepted only after both.
        closeDialog();
        showFailure(failure);
        setProcessing(false);
    }
}

QCoro::Task<void> ScanPageState::cancelTicket()
{
    QPointer self(this);
    QrLoginRepository& repository = m_container->read(qrLoginRepositoryProvider);
    try {
        co_await repository.cancelTicket(m_ticket);
    } catch (const std::exception&) {
        // The user said no: the ticket then expires on its own.
    }
    // Reached whether the request succeeded or failed: the dialog closes and scanning resumes
    // either way.
    if (self) {
        closeDialog();
        setProcessing(false);
    }
}
