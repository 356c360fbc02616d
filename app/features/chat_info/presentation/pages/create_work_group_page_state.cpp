/*
 * Keeps the picks for a new work group, mirrors them in two list models and creates the group. The
 * picks live in m_picking; each change to them, and each change of the contacts, goes through
 * rebuild(), which refills the models and emits changed(). submitTask() copies what it needs from
 * the page before its first wait, creates the group, has announceGroup() title it and send its
 * first message, and touches the page again only if it still exists. The signed-in user is
 * compared after both waits, so a group made under one account is not announced or opened under
 * another.
 */
#include "create_work_group_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/work_group_repository.h"
#include "features/chat/models/work_group_exception.h"
#include "features/chat_info/presentation/models/pick_contact_model.h"
#include "features/chat_info/utils/group_name_rules.h"
#include "features/contacts/models/contact_list_model.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

namespace {

const QString kGroupCreatedMarker = QStringLiteral("varmesh.system_message=group_created");

// Empty unless somebody is authenticated. Two results can be compared to notice a sign-out or a
// change of account between them.
QString sessionUser(ProviderContainer& container)
{
    const AuthState& auth = container.read(authProvider).state();
    return auth.status() == AuthStatus::authenticated ? auth.userOrEmpty().id : QString();
}

// After the group exists: its first message and its name in the list. Runs to its end whether
// or not the page is still there, as long as the same user is signed in.
QCoro::Task<void> announceGroup(ProviderContainer* container, QString session, ChatTarget target,
                                QString groupName, QString firstMessage)
{
    // Creating the group may have taken a while. If the account changed meanwhile, neither the
    // title nor the message belongs to the user now signed in.
    if (sessionUser(*container) != session) {
        co_return;
    }
    // Set before the send, so the list has the name even when the message fails.
    container->read(conversationDisplayNamesProvider).updateGroupTitle(target.id, groupName);
    try {
        QCoro::Task<im::MessageRecord> sending =
            container->read(chatMessageRepositoryProvider)
                .sendTextMessage(target, firstMessage, {}, kGroupCreatedMarker);
        co_await std::move(sending);
    } catch (const std::exception& error) {
        // Only logged, as the group already exists: a failed notice must not reach submitTask()
        // and look like a failed creation.
        AppLogger::w(QStringLiteral("Send group created notice failed"), error);
    }
}

} // namespace

CreateWorkGroupPageState::CreateWorkGroupPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_contacts(std::make_unique<PickContactModel>())
    , m_chips(std::make_unique<ContactListModel>())
{}

// Defined here because deleting the two models needs their full types, which the header only
// declares.
CreateWorkGroupPageState::~CreateWorkGroupPageState() = default;

QAbstractItemModel* CreateWorkGroupPageState::contacts() const
{
    return m_contacts.get();
}

QAbstractItemModel* CreateWorkGroupPageState::chips() const
{
    return m_chips.get();
}

QVariant CreateWorkGroupPageState::initialContacts() const
{
    return QVariant::fromValue(m_initial);
}

// Starts the picks afresh: earlier toggles are dropped and the given contacts are added in their
// order. A value that is no list changes nothing.
void CreateWorkGroupPageState::setInitialContacts(const QVariant& value)
{
    // Through QML the list may arrive as a list of values.
    if (value.metaType() == QMetaType::fromType<QList<Contact>>()) {
        m_initial = value.value<QList<Contact>>();
    } else if (value.canConvert<QVariantList>()) {
        // Entries that are no Contact are skipped, so a list of two contacts and a string leaves
        // two in m_initial.
        m_initial.clear();
        for (const QVariant& item : value.toList()) {
            if (item.metaType() == QMetaType::fromType<Contact>()) {
                m_initial.append(item.value<Contact>());
            }
        }
    } else {
        return;
    }
    m_picking = ContactPicking();
    for (const Contact& contact : std::as_const(m_initial)) {
        m_picking.add(contact);
    }
    // May run before there is a container. Then only the chips are filled, and attached() rebuilds
    // again for the contact list.
    rebuild();
}

void CreateWorkGroupPageState::attached()
{
    m_subscription = m_container->listen(
        contactsProvider, [this](const ContactsState&, const ContactsState&) { rebuild(); });
    // Shows the contacts already held without waiting for the next change.
    rebuild();
}

void CreateWorkGroupPageState::enter()
{
    if (m_container) {
        m_container->read(contactsProvider).loadContacts();
    }
}

void CreateWorkGroupPageState::rebuild()
{
    if (m_container) {
        const QString self = signedInUserId();
        QList<PickContactRow> rows;
        for (const Contact& contact : m_container->read(contactsProvider).state().contacts()) {
            // The creator is not offered as a pick.
            if (contact.id != self) {
                rows.append(PickContactRow{contact, m_picking.contains(contact.id), true});
            }
        }
        m_contacts->follow(rows);
    }
    // Chips come from the picks and not from the contact rows, so an initial contact who is
    // missing from the contact list still has a chip.
    m_chips->follow(m_picking.contacts());
    Q_EMIT changed();
}

CreateWorkGroupPageState::ContactsBody CreateWorkGroupPageState::contactsBody() const
{
    // The cast goes by number, so the values of contactPickBody() must keep the order Loading,
    // Error, Empty, List. The row count already leaves out the signed-in user: a list holding
    // nobody else counts as 0.
    return m_container ? static_cast<ContactsBody>(contactPickBody(
                             m_container->read(contactsProvider).state(), m_contacts->rowCount()))
                       : ContactsBody::Loading;
}

QString CreateWorkGroupPageState::contactsErrorText() const
{
    return m_container
               ? texts().errorMessage(m_container->read(contactsProvider).state().errorKeyOrEmpty())
               : QString();
}

void CreateWorkGroupPageState::retryContacts()
{
    enter();
}

void CreateWorkGroupPageState::toggleContact(int row)
{
    if (const PickContactRow* picked = m_contacts->at(row)) {
        // The pick changes before rebuild(), since follow() may replace the row that `picked`
        // points into.
        m_picking.toggle(picked->contact);
        rebuild();
    }
}

void CreateWorkGroupPageState::removeChip(int row)
{
    // `row` counts chips, not contacts, so the contact is taken out by id; rebuild() then clears
    // its mark in the contact list.
    if (const Contact* contact = m_chips->at(row)) {
        m_picking.remove(contact->id);
        rebuild();
    }
}

QString CreateWorkGroupPageState::groupName() const
{
    // A field holding "  Team  " gives "Team"; one holding only spaces falls back to the picked
    // names.
    const QString typed = m_name.trimmed();
    return typed.isEmpty() ? group_name_rules::defaultGroupName(m_picking.preferredNames()) : typed;
}

void CreateWorkGroupPageState::submit()
{
    // The returned task is dropped: the coroutine runs on by itself and reports through changed()
    // and the toasts.
    submitTask();
}

QCoro::Task<void> CreateWorkGroupPageState::submitTask()
{
    // While a create runs, a second press ends here, so it cannot make a second group.
    if (!m_container || m_submitting || m_picking.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    ProviderContainer* container = m_container;
    // Name, texts and session are copied now, because the page may be gone, or its field changed,
    // once the wait ends.
    const QString name = groupName();
    // The repository gets the name as it is, even when empty. Only the title of the chat target
    // falls back to the untitled text.
    const QString title = name.isEmpty() ? text("createGroupUntitled") : name;
    const QString firstMessage = text("createGroupFirstMessage");
    const QString session = sessionUser(*container);
    m_submitting = true;
    Q_EMIT changed();
    QString groupId;
    try {
        QCoro::Task<QString> creating =
            container->read(workGroupRepositoryProvider).createWorkGroup(name, m_picking.ids());
        groupId = co_await std::move(creating);
    } catch (const WorkGroupException&) {
        if (self) {
            m_submitting = false;
            Q_EMIT changed();
            Q_EMIT toastError(text("createGroupFailed"));
        }
        co_return;
    } catch (const std::exception& error) {
        // Any other standard exception goes to the log with its details, while the user sees the
        // general request error.
        AppLogger::w(QStringLiteral("Create work group failed"), error);
        if (self) {
            m_submitting = false;
            Q_EMIT changed();
            Q_EMIT toastError(texts().errorMessage(QStringLiteral("errorRequestFailed")));
        }
        co_return;
    }
    const ChatTarget target{ChatKind::workGroup, groupId, title};
    QCoro::Task<void> announcing = announceGroup(container, session, target, name, firstMessage);
    // Awaited whether or not the page is still there, as it works on copies and the container
    // alone.
    co_await std::move(announcing);
    if (!self || sessionUser(*container) != session) {
        co_return;
    }
    // Copied before changed() goes out, so nothing of the page is needed after its handlers have
    // run.
    const bool embeddedPage = embedded();
    m_submitting = false;
    Q_EMIT changed();
    if (embeddedPage) {
        container->read(desktopDetailPaneProvider)
            .show(container->read(appRouterProvider)
                      .panePage(QStringLiteral("/chat"), QVariant::fromValue(target)));
    } else {
        // Replaces this route, so going back from the new chat does not land on the finished form.
        container->read(appRouterProvider)
            .replace(QStringLiteral("/chat"), QVariant::fromValue(target));
    }
}
