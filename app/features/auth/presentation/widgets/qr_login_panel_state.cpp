/*
 * Runs one QR login from ticket to sign-in as coroutines on the object's thread. Attaching creates
 * a ticket, whose arrival starts the timer; each tick may ask for the status, and handleStatus
 * then waits, replaces the ticket, expires it or passes the session to signIn. Every new ticket
 * raises m_ticketGeneration, and a coroutine that resumes with an older number drops its answer.
 * After each await the QPointer is checked before members are touched.
 */
#include "features/auth/presentation/widgets/qr_login_panel_state.h"

#include "app_engine.h"
#include "core/config/app_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "features/auth/data/qr_login_repository.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/qr_login_link.h"

#include <QPointer>

QrLoginPanelState::QrLoginPanelState(QObject* parent)
    : QObject(parent)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
}

QrLoginPanelState::~QrLoginPanelState() = default;

void QrLoginPanelState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void QrLoginPanelState::attach(ProviderContainer& container)
{
    // Only the address is kept, so the container must outlive the panel's use of it.
    m_container = &container;
    createTicket();
}

QString QrLoginPanelState::qrContent() const
{
    return m_ticket.isEmpty()
               ? QString()
               : qr_login_link::build(QUrl(AppConfig::qrLoginBaseUrl()), m_ticket).toString();
}

void QrLoginPanelState::refresh()
{
    if (m_container) {
        createTicket();
    }
}

QCoro::Task<void> QrLoginPanelState::createTicket()
{
    QPointer self(this);
    m_pollTimer.stop();
    // Makes answers still under way for the previous ticket stale. m_requestInFlight is left
    // alone: the old request clears it when it ends, and until then ticks for the new ticket are
    // skipped.
    const quint64 generation = ++m_ticketGeneration;
    m_ticket.clear();
    m_loading = true;
    m_expired = false;
    m_scanned = false;
    m_confirmed = false;
    Q_EMIT changed();
    try {
        const QrLoginTicket ticket =
            co_await m_container->read(qrLoginRepositoryProvider).createTicket();
        if (!self || generation != m_ticketGeneration) {
            co_return;
        }
        m_ticket = ticket.ticket;
        m_loading = false;
        m_failures = 0;
        // Started before the signal, because polling has no other notification and is read from
        // the timer.
        m_pollTimer.start();
        Q_EMIT changed();
    } catch (const std::exception&) {
        if (!self || generation != m_ticketGeneration) {
            co_return;
        }
        m_loading = false;
        // A failed creation is shown as an expired code, with the timer still stopped, so
        // refresh() is the way to try again.
        m_expired = true;
        Q_EMIT changed();
    }
}

QCoro::Task<void> QrLoginPanelState::poll()
{
    QPointer self(this);
    // A status request slower than the 2000 ms interval makes the next ticks return here instead
    // of piling up requests.
    if (m_ticket.isEmpty() || m_expired || m_confirmed || m_requestInFlight) {
        co_return;
    }
    const quint64 generation = m_ticketGeneration;
    m_requestInFlight = true;
    std::optional<QrLoginTicketState> state;
    QString failureKey;
    try {
        state = co_await m_container->read(qrLoginRepositoryProvider).getTicketStatus(m_ticket);
    } catch (const AuthException& error) {
        failureKey = error.messageKey();
    } catch (const std::exception&) {
        failureKey = QStringLiteral("errorRequestFailed");
    }
    if (!self) {
        co_return;
    }
    // Cleared before the generation check: returning first for a replaced ticket would leave the
    // flag set and block all later polls.
    m_requestInFlight = false;
    if (generation != m_ticketGeneration) {
        co_return;
    }
    if (state) {
        m_failures = 0;
        // The two ticket errors expire the code at once, without counting. Other failures must
        // come three in a row: two failures and then an answer reset the count to 0.
        handleStatus(*state);
    } else if (failureKey == QLatin1String("errorQrTicketNotFound") ||
               failureKey == QLatin1String("errorQrTicketExpired") ||
               ++m_failures >= kFailuresBeforeExpired) {
        markExpired();
    }
}

void QrLoginPanelState::handleStatus(const QrLoginTicketState& state)
{
    switch (state.status) {
    case QrLoginTicketStatus::pending:
        break;
    case QrLoginTicketStatus::scanned:
        if (!m_scanned) {
            m_scanned = true;
            Q_EMIT changed();
        }
        break;
    case QrLoginTicketStatus::confirmed:
        // A confirmation without a session cannot sign anyone in, so the user gets a fresh ticket.
        if (!state.session) {
            createTicket();
            break;
        }
        // Polling ends before the sign-in starts, so a later tick cannot deliver the same
        // confirmation again.
        m_pollTimer.stop();
        m_confirmed = true;
        Q_EMIT changed();
        signIn(*state.session);
        break;
    case QrLoginTicketStatus::cancelled:
        createTicket();
        break;
    case QrLoginTicketStatus::expired:
        markExpired();
        break;
    }
}

QCoro::Task<void> QrLoginPanelState::signIn(AuthSession session)
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    try {
        co_await container.read(authProvider).loginWithQrTicket(std::move(session));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("QR login failed after confirmation"), error);
        if (!self) {
            co_return;
        }
        // The phone confirmed, but this desktop is not signed in: offer a new code instead of
        // claiming success.
        m_confirmed = false;
        // Its changed signal also announces the m_confirmed reset above, so observers never see a
        // state that is neither confirmed nor expired.
        markExpired();
        const AppLocalizations& texts =
            lookupAppLocalizations(container.read(localeProvider).state());
        Q_EMIT signInFailed(texts.text(QStringLiteral("authSignInFailed")));
    }
}

void QrLoginPanelState::markExpired()
{
    m_pollTimer.stop();
    if (!m_expired) {
        m_expired = true;
        Q_EMIT changed();
    }
}
