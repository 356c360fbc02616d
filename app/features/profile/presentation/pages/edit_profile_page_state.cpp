/*
 * Runs the profile form against the auth notifier: it copies the signed-in user into editable
 * fields, keeps a second copy as the baseline, and on save builds an update from the differences.
 * An avatar is uploaded separately and beforehand; its URL then waits in `m_avatarUrl` until the
 * save sends it. Uploading and saving exclude each other through two busy flags. The coroutines
 * hold a QPointer to the page, because it can close while a dialog or request is pending.
 */
#include "features/profile/presentation/pages/edit_profile_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/data/avatar_upload_repository.h"
#include "features/profile/models/avatar_upload_exception.h"
#include "features/profile/presentation/widgets/avatar_picker.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>

namespace {

const QStringList kGenders = {QStringLiteral("male"), QStringLiteral("female"),
                              QStringLiteral("other")};

} // namespace

EditProfilePageState::EditProfilePageState(QObject* parent)
    : QObject(parent)
{}

EditProfilePageState::~EditProfilePageState() = default;

void EditProfilePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void EditProfilePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The user may arrive after the page opens, so each auth change retries the filling.
    // formChanged is sent even when the form is already filled, because shownName() can depend on
    // the current user.
    m_auth = container.listen(authProvider, [this] {
        initialize();
        Q_EMIT formChanged();
    });
    m_locale = container.listen(localeProvider, [this] { Q_EMIT formChanged(); });
    initialize();
}

const AppLocalizations& EditProfilePageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

// Fills the form at most once. Without a user it leaves `m_initialized` false, so the auth
// listener can try again; after a success, later auth changes cannot overwrite what the user is
// typing.
void EditProfilePageState::initialize()
{
    if (m_initialized || !m_container) {
        return;
    }
    const std::optional<AuthUser> user = m_container->read(authProvider).state().user();
    if (!user) {
        return;
    }
    m_initialized = true;
    // These copies stay as loaded and are what saveProfile() compares with; the plain fields below
    // are the ones the page edits.
    m_initialDisplayName = user->displayName;
    m_initialGender = user->gender;
    m_initialCountry = user->country;
    m_initialBio = user->bio;
    m_initialAvatarUrl = user->avatarUrl;
    m_displayName = user->displayName;
    m_country = user->country;
    m_bio = user->bio;
    // A stored value the drop-down does not offer shows as no choice and is kept unless the
    // user picks one.
    m_gender = user->gender;
    m_avatarUrl = user->avatarUrl;
    Q_EMIT formChanged();
    Q_EMIT avatarChanged();
}

QStringList EditProfilePageState::genderValues() const
{
    return kGenders;
}

// The name to display while editing: "  Ann " gives "Ann", and a blank field falls back to the
// signed-in user's current name, or to nothing without a user.
QString EditProfilePageState::shownName() const
{
    const QString typed = m_displayName.trimmed();
    if (!typed.isEmpty()) {
        return typed;
    }
    const std::optional<AuthUser> user =
        m_container ? m_container->read(authProvider).state().user() : std::nullopt;
    return user ? user->displayName : QString();
}

// Lengths are taken after trimming, as saveProfile() trims too, and count UTF-16 units. The limits
// are inclusive: a name of 64 units passes and one of 65 fails. All three errors are recomputed
// together, so corrected fields are cleared.
bool EditProfilePageState::validate()
{
    const QString name = m_displayName.trimmed();
    m_displayNameError = name.isEmpty() ? texts().text(QStringLiteral("profileDisplayNameEmpty"))
                         : name.size() > kMaxDisplayName
                             ? texts().text(QStringLiteral("profileDisplayNameTooLong"))
                             : QString();
    m_countryError = m_country.trimmed().size() > kMaxCountry
                         ? texts().text(QStringLiteral("profileCountryTooLong"))
                         : QString();
    m_bioError = m_bio.trimmed().size() > kMaxBio
                     ? texts().text(QStringLiteral("profileBioTooLong"))
                     : QString();
    Q_EMIT errorsChanged();
    return m_displayNameError.isEmpty() && m_countryError.isEmpty() && m_bioError.isEmpty();
}

void EditProfilePageState::pickAvatar(QQuickItem* context)
{
    // A new avatar during a save would miss the update already being sent, and two uploads would
    // share one pending path.
    if (m_uploading || m_saving || !m_container) {
        return;
    }
    pickAndUpload(context);
}

QCoro::Task<void> EditProfilePageState::pickAndUpload(QQuickItem* context)
{
    QPointer self(this);
    const std::optional<QString> cropped =
        co_await pickAndCropAvatarImage(context, texts().text(QStringLiteral("profileCropTitle")));
    // No path means that no crop was delivered, so the page stays as it was. The page may also
    // have closed while the picker was open.
    if (!self || !cropped) {
        co_return;
    }
    co_await uploadAvatar(*cropped);
}

QCoro::Task<void> EditProfilePageState::uploadAvatar(QString croppedPath)
{
    QPointer self(this);
    // The path is set before the signal, so the page can show the local crop at once;
    // `m_avatarUrl` keeps the old address until the upload succeeds.
    m_pendingAvatarPath = croppedPath;
    m_uploading = true;
    Q_EMIT avatarChanged();
    Q_EMIT busyChanged();
    std::optional<QString> uploaded;
    QString failure;
    try {
        uploaded =
            co_await m_container->read(avatarUploadRepositoryProvider).uploadAvatar(croppedPath);
    } catch (const AvatarUploadException& error) {
        // texts() reads members, so the message is looked up only while the page exists; a closed
        // page has nobody to show it to.
        failure = self ? texts().errorMessage(error.messageKey()) : QString();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Avatar upload failed"), error);
        failure = self ? texts().text(QStringLiteral("profileRequestFailed")) : QString();
    }
    // The crop was made for this upload only; the stored copy is what the profile points at.
    QFile::remove(croppedPath);
    // The check stands after the file removal, so the temporary crop is deleted even when the page
    // has closed.
    if (!self) {
        co_return;
    }
    if (uploaded) {
        m_avatarUrl = *uploaded;
        // Remembers the upload itself, so the save sends the address even if it equals the initial
        // one.
        m_avatarChanged = true;
    } else {
        // `m_avatarUrl` is untouched here, so clearing the pending path below brings the previous
        // avatar back.
        Q_EMIT toastError(failure);
    }
    m_pendingAvatarPath.clear();
    m_uploading = false;
    Q_EMIT avatarChanged();
    Q_EMIT busyChanged();
}

void EditProfilePageState::save()
{
    if (m_container) {
        saveProfile();
    }
}

QCoro::Task<void> EditProfilePageState::saveProfile()
{
    QPointer self(this);
    // Validation runs first, so the field errors are refreshed even when an upload or save then
    // blocks this call.
    if (!validate() || m_uploading || m_saving) {
        co_return;
    }
    // The trimmed values are copied into the coroutine, so edits made during the request do not
    // alter what is sent.
    const QString name = m_displayName.trimmed();
    const QString country = m_country.trimmed();
    const QString bio = m_bio.trimmed();
    const QString gender = m_gender.trimmed();
    const bool avatarDiffers = m_avatarChanged || m_avatarUrl != m_initialAvatarUrl;
    // A field left unset means no change. If only the bio goes from "Hi" to "Hi there", the update
    // carries the bio alone.
    ProfileUpdate update;
    if (name != m_initialDisplayName) {
        update.displayName = name;
    }
    if (avatarDiffers) {
        update.avatarUrl = m_avatarUrl;
    }
    if (gender != m_initialGender) {
        update.gender = gender;
    }
    if (country != m_initialCountry) {
        update.country = country;
    }
    if (bio != m_initialBio) {
        update.bio = bio;
    }
    // This tests whether fields are set, not whether they are empty: a bio cleared from "Hi" is
    // set to an empty string and is still sent. With nothing set, a routed page simply goes back
    // without a request, and an embedded one stays.
    if (!update.displayName && !update.avatarUrl && !update.gender && !update.country &&
        !update.bio) {
        if (!m_embedded) {
            Q_EMIT finished();
        }
        co_return;
    }
    // No suspension lies between the busy test above and this line, so two quick saves cannot both
    // get through.
    m_saving = true;
    Q_EMIT busyChanged();
    try {
        co_await m_container->read(authProvider).updateProfile(update);
        if (self) {
            Q_EMIT toastSuccess(texts().text(QStringLiteral("profileSaved")));
            if (!m_embedded) {
                Q_EMIT finished();
            }
        }
    } catch (const AuthException& error) {
        // On failure the form keeps its values and stays open, so the user can try again.
        if (self) {
            Q_EMIT toastError(texts().errorMessage(error.messageKey()));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("profileRequestFailed")));
        }
    }
    // A handler of finished() or of a toast may have destroyed the page, so it is checked once
    // more before the flag is reset.
    if (self) {
        m_saving = false;
        Q_EMIT busyChanged();
    }
}
