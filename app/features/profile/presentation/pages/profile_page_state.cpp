/*
 * Feeds the profile page in QML from the provider container and runs its actions. No getter caches
 * its value, so bindings read everything again when userChanged or environmentChanged fires. Until
 * attach() has stored the container, the user getters give empty or placeholder values and the
 * actions do nothing. Switching the environment is a coroutine that asks, signs out, switches and
 * then routes to the login page, in that order.
 */
#include "features/profile/presentation/pages/profile_page_state.h"

#include "app_engine.h"
#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/config/build_distribution_detector.h"
#include "core/config/environment_switcher.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/presentation/profile_detail_pane.h"
#include "features/profile/utils/profile_display_name.h"
#include "shared/text/clipboard_text.h"
#include "shared/widgets/dialog_presenter.h"

#include <QPointer>
#include <QQuickItem>

namespace {

const QUrl kSwitchDialog(QStringLiteral("qrc:/Varmesh/Profile/EnvironmentSwitchDialog.qml"));

} // namespace

ProfilePageState::ProfilePageState(QObject* parent)
    : QObject(parent)
{}

ProfilePageState::~ProfilePageState() = default;

// QML calls this once the object's initial properties are set. When no AppEngine is found, the
// object stays unattached and keeps its fallback values.
void ProfilePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ProfilePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The lambdas capture this, so the subscriptions are kept as members, tied to the object's own
    // lifetime.
    m_auth = container.listen(authProvider, [this] { Q_EMIT userChanged(); });
    m_locale = container.listen(localeProvider, [this] { Q_EMIT userChanged(); });
    // Bindings evaluated before the container was stored hold fallback values, so both groups are
    // announced once by hand.
    Q_EMIT userChanged();
    Q_EMIT environmentChanged();
}

const AppLocalizations& ProfilePageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

namespace {

// Callers cannot tell a missing container from a signed-out user: both give nullopt.
std::optional<AuthUser> userOf(ProviderContainer* container)
{
    return container ? container->read(authProvider).state().user() : std::nullopt;
}

} // namespace

QString ProfilePageState::displayName() const
{
    return resolveProfileDisplayName(userOf(m_container));
}

QString ProfilePageState::userId() const
{
    const std::optional<AuthUser> user = userOf(m_container);
    return user ? user->id : QString();
}

QString ProfilePageState::idLine() const
{
    // An id of 42 gives "ID: 42", an empty one "ID: --".
    const QString id = userId();
    return QStringLiteral("ID: ") + (id.isEmpty() ? kNoUserId : id);
}

QString ProfilePageState::accountLabel() const
{
    const std::optional<AuthUser> user = userOf(m_container);
    return user ? user->accountLabel() : QString();
}

QString ProfilePageState::avatarUrl() const
{
    const std::optional<AuthUser> user = userOf(m_container);
    return user ? user->avatarUrl : QString();
}

bool ProfilePageState::switcherVisible() const
{
    return BuildDistributionDetector::allowsEnvironmentSwitch();
}

QStringList ProfilePageState::environmentLabels() const
{
    QStringList labels;
    for (const AppEnvironment environment : app_environment::all) {
        labels.append(app_environment::label(environment));
    }
    return labels;
}

int ProfilePageState::currentEnvironment() const
{
    // -1 selects no entry: the page is unattached or the build may not switch.
    if (!m_container || !switcherVisible()) {
        return -1;
    }
    const AppEnvironment current = m_container->read(environmentSwitcherProvider).current();
    // These are positions in app_environment::all, the order that environmentLabels() lists and
    // switchEnvironment() indexes, so staging has to stay first there.
    return current == AppEnvironment::staging ? 0 : 1;
}

QString ProfilePageState::apiBaseUrlLine() const
{
    return QStringLiteral("当前接口：") + AppConfig::apiBaseUrl();
}

QString ProfilePageState::environmentLine() const
{
    QString line = QStringLiteral("APP_ENV：") + AppConfig::environment();
    if (AppConfig::isEnvironmentOverridden()) {
        line += QStringLiteral("（本次运行已切换）");
    }
    return line;
}

bool ProfilePageState::inconsistentConfig() const
{
    return m_container && switcherVisible() &&
           m_container->read(environmentSwitcherProvider).hasInconsistentConfig();
}

void ProfilePageState::open(const QString& child)
{
    if (m_container) {
        profile_detail_pane::open(*m_container, child, true);
    }
}

void ProfilePageState::openEdit()
{
    open(QStringLiteral("edit"));
}

void ProfilePageState::openFavorites()
{
    open(QStringLiteral("/favorites"));
}

void ProfilePageState::openLanguageSettings()
{
    open(QStringLiteral("language-settings"));
}

void ProfilePageState::openAccountSecurity()
{
    open(QStringLiteral("account-security"));
}

void ProfilePageState::copyUserId()
{
    const QString value = userId();
    // The placeholder is refused along with the empty id, so the "--" that idLine() shows is not
    // copied as if it were an id.
    if (value.isEmpty() || value == kNoUserId) {
        return;
    }
    if (!copyTextToClipboard(value)) {
        AppLogger::e(QStringLiteral("Failed to copy user ID"),
                     LogError("the clipboard did not take the text"));
        Q_EMIT toastError(texts().text(QStringLiteral("profileCopyFailed")));
        return;
    }
    Q_EMIT toastSuccess(texts().text(QStringLiteral("profileUserIdCopied")));
    AppLogger::d(QStringLiteral("User ID copied: ") + value);
}

void ProfilePageState::confirmSwitch(QQuickItem* context, int index)
{
    // The range check protects the array access in switchEnvironment(), and choosing the current
    // environment again asks nothing. The returned task is dropped: a QCoro task starts at once
    // and runs on without its handle.
    if (m_container && index >= 0 && index < int(app_environment::all.size()) &&
        index != currentEnvironment()) {
        switchEnvironment(context, index);
    }
}

QCoro::Task<void> ProfilePageState::switchEnvironment(QQuickItem* context, int index)
{
    // The page can be destroyed while the dialog or the sign-out is pending, so self is tested
    // after each wait, before a member is touched.
    QPointer self(this);
    const AppEnvironment environment = app_environment::all[size_t(index)];
    QVariantMap properties;
    properties.insert(QStringLiteral("environmentLabel"), app_environment::label(environment));
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kSwitchDialog, properties);
    // No answer counts as a refusal, just like an explicit false.
    if (!self || !answer || !answer->toBool()) {
        co_return;
    }
    ProviderContainer& container = *m_container;
    // Signed out first: a session whose tokens could not be cleared must not follow the switch
    // and send them to the other environment's backend.
    try {
        co_await container.read(authProvider).signOut();
    } catch (const std::exception& error) {
        AppLogger::w(QString::fromUtf8("切换环境时登出失败，未切换环境"), error);
        co_return;
    }
    if (!self) {
        co_return;
    }
    container.read(environmentSwitcherProvider).switchTo(environment);
    // Emitted after switchTo(), so that bindings reading the URL, the label and the index again
    // see the new environment.
    Q_EMIT environmentChanged();
    container.read(appRouterProvider).go(QStringLiteral("/login"));
}
