/*
 * Runs the note page: it saves while the user types and settles unsaved text before the page
 * closes. Each edit restarts a timer, whose timeout queues the trimmed text with the
 * FavoriteNoteSaver; the saver's signals then set the status. back() queues the last text at once,
 * waits until the saver has nothing left to do, asks if text would be lost, and answers the opener
 * once. All of this needs attach() first: without a saver, nothing is saved and back() does
 * nothing.
 */
#include "features/favorites/presentation/pages/favorite_note_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/favorites/presentation/pages/favorite_note_saver.h"
#include "shared/widgets/dialog_presenter.h"

FavoriteNotePageState::FavoriteNotePageState(QObject* parent)
    : QObject(parent)
{
    // Single shot and restarted by each edit, so it fires once, kSaveDelayMs after the last one.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &FavoriteNotePageState::saveNow);
}

FavoriteNotePageState::~FavoriteNotePageState()
{
    m_saveTimer.stop();
    if (m_saver) {
        // What the queue does from now on changes no page.
        m_saver->disconnect(this);
        // The timer was stopped above, so text typed since its last timeout would be lost without
        // this.
        saveIfNeeded();
        // Released and not deleted, since the save queued just above may still be under way.
        m_saver->release();
    }
}

void FavoriteNotePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void FavoriteNotePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_text = initialText();
    // The saver gets the favourite here, and setExisting does not pass a later change on to it, so
    // `existing` must be set before this runs.
    m_saver = new FavoriteNoteSaver(container, m_existing);
    connect(m_saver, &FavoriteNoteSaver::finished, this,
            [this](FavoriteNoteSaver::Outcome outcome) {
                switch (outcome) {
                case FavoriteNoteSaver::Outcome::Saved:
                    setStatus(Status::Saved);
                    break;
                case FavoriteNoteSaver::Outcome::Failed:
                    setStatus(Status::Failed);
                    break;
                case FavoriteNoteSaver::Outcome::Removed:
                    setStatus(Status::Removed);
                    break;
                }
            });
    // Picks up a back() that found saves still running. While the user is not leaving, a drained
    // queue means nothing to the page.
    connect(m_saver, &FavoriteNoteSaver::drained, this, [this] {
        if (m_leaving) {
            finishBack();
        }
    });
}

QVariant FavoriteNotePageState::existing() const
{
    return m_existing ? QVariant::fromValue(*m_existing) : QVariant();
}

void FavoriteNotePageState::setExisting(const QVariant& existing)
{
    // Anything but a favourite opens a new note.
    m_existing = existing.metaType() == QMetaType::fromType<FavoriteItem>()
                     ? std::optional<FavoriteItem>(existing.value<FavoriteItem>())
                     : std::nullopt;
    Q_EMIT existingChanged();
}

void FavoriteNotePageState::setEmbedded(bool embedded)
{
    if (m_embedded != embedded) {
        m_embedded = embedded;
        Q_EMIT changed();
    }
}

const AppLocalizations& FavoriteNotePageState::texts() const
{
    // English serves until attach() has given a container to read the locale from.
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

QString FavoriteNotePageState::statusText() const
{
    switch (m_status) {
    case Status::Idle:
        break;
    case Status::Saving:
        return texts().text(QStringLiteral("favoriteNoteSaving"));
    case Status::Saved:
        return texts().text(QStringLiteral("favoriteNoteSaved"));
    case Status::Failed:
        return texts().text(QStringLiteral("favoriteNoteSaveFailed"));
    case Status::Removed:
        return texts().text(QStringLiteral("favoriteNoteDeleted"));
    case Status::TooLong:
        return texts().text(QStringLiteral("favoriteNoteTooLong")).arg(kMaxLength);
    }
    return QString();
}

QString FavoriteNotePageState::counterText() const
{
    // Counts the trimmed text because that is what gets sent; spaces at the ends use up none of
    // the limit.
    const qsizetype length = m_text.trimmed().size();
    return length >= kCounterFrom ? QStringLiteral("%1 / %2").arg(length).arg(kMaxLength)
                                  : QString();
}

QString FavoriteNotePageState::favoriteId() const
{
    return m_saver ? m_saver->favoriteId() : QString();
}

void FavoriteNotePageState::setStatus(Status status)
{
    if (m_status != status) {
        m_status = status;
        Q_EMIT changed();
    }
}

void FavoriteNotePageState::edited(const QString& text)
{
    // Once the user is leaving, edits are dropped, so the text judged at the end is the one back()
    // queued.
    if (m_leaving) {
        return;
    }
    const QString before = counterText();
    const bool wasOverLimit = overLimit();
    m_text = text;
    // Compared before and after, so typing that changes nothing shown emits nothing: a space added
    // at the end leaves the trimmed length as it was.
    if (counterText() != before || overLimit() != wasOverLimit) {
        Q_EMIT lengthChanged();
    }
    m_saveTimer.start();
}

bool FavoriteNotePageState::saveIfNeeded()
{
    // The backend would refuse it: the text stays in the field, unsent.
    return m_saver && !overLimit() && m_saver->enqueueIfChanged(m_text.trimmed());
}

void FavoriteNotePageState::saveNow()
{
    if (overLimit()) {
        setStatus(Status::TooLong);
    } else if (saveIfNeeded()) {
        setStatus(Status::Saving);
    }
}

void FavoriteNotePageState::back(QQuickItem* context)
{
    // A second press while leaving or while the question is open is ignored.
    if (m_leaving || m_asking || !m_saver) {
        return;
    }
    m_backContext = context;
    m_leaving = true;
    m_saveTimer.stop();
    if (overLimit()) {
        setStatus(Status::TooLong);
    }
    saveIfNeeded();
    // With a save still running, the drained signal calls finishBack later instead.
    if (m_saver->isIdle()) {
        finishBack();
    }
}

bool FavoriteNotePageState::hasUnsavedText() const
{
    const QString text = m_text.trimmed();
    // An emptied note never counts as unsaved, so leaving it raises no question. Text that was too
    // long to send, or whose save failed, still differs from the last saved content and does.
    return !text.isEmpty() && m_saver && text != m_saver->lastSavedContent();
}

void FavoriteNotePageState::finishBack()
{
    if (!m_container || m_answered || m_asking) {
        return;
    }
    if (hasUnsavedText()) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // it.
        askBeforeDiscarding();
        return;
    }
    answerBack();
}

QCoro::Task<void> FavoriteNotePageState::askBeforeDiscarding()
{
    // The page can be destroyed while the dialog is open, so no member may be touched after the
    // wait until this pointer is checked.
    const QPointer<FavoriteNotePageState> self(this);
    m_asking = true;
    QVariantMap properties;
    properties.insert(QStringLiteral("message"),
                      texts().text(QStringLiteral("favoriteNoteUnsavedQuestion")));
    properties.insert(QStringLiteral("confirmLabel"),
                      texts().text(QStringLiteral("favoriteNoteDiscard")));
    const QUrl dialog(QStringLiteral("qrc:/Varmesh/Favorites/FavoritesDeleteDialog.qml"));
    // Stays empty when the item to show the dialog over is gone, which counts as keeping the page.
    std::optional<QVariant> answer;
    if (QQuickItem* over = m_backContext.data()) {
        QCoro::Task<std::optional<QVariant>> asking =
            DialogPresenter::present(over, dialog, properties);
        answer = co_await std::move(asking);
    }
    if (!self) {
        co_return;
    }
    m_asking = false;
    if (answer && answer->toBool()) {
        answerBack();
        co_return;
    }
    // The user keeps the page and the text; typing goes on and saves as before.
    m_leaving = false;
}

void FavoriteNotePageState::answerBack()
{
    if (!m_container || m_answered) {
        return;
    }
    // Set before the page is closed, so a further call during or after closing finds it and does
    // nothing.
    m_answered = true;
    const bool stored = !favoriteId().isEmpty();
    if (m_embedded) {
        // The note page replaced the favourites page in the pane, so there is no opener to
        // answer: the favourites page comes back.
        favorites_pane::noteClosed(*m_container, stored);
    } else {
        m_container->read(appRouterProvider).pop(stored);
    }
}
