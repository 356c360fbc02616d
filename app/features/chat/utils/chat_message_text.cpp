/*
 * Turns a message into one line of localized text. resolveChatMessageText looks at the parsed
 * payloads first, a chat file and then a contact card, and falls back to the element type when
 * neither fits. Group tips go on to resolveGroupTipsText, and where that finds no sentence the
 * general system text takes its place. The wording comes from keys looked up in the given
 * AppLocalizations, with names and file names filled into the looked-up text.
 */
#include "features/chat/utils/chat_message_text.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_file_rules.h"
#include "im/message_record.h"

namespace {

// Takes the first of name card, nickname and user id that is not blank after trimming. An empty
// result means all three are blank, and the callers treat that as a missing name.
QString memberDisplayName(const im::GroupMember& member)
{
    for (const QString* name : {&member.nameCard, &member.nickName, &member.userID}) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QString();
}

// Members without a usable name are left out of the list; the fallback is used only when no name
// remains at all.
QString memberNames(const QList<im::GroupMember>& members, const QString& fallback)
{
    QStringList names;
    for (const im::GroupMember& member : members) {
        const QString name = memberDisplayName(member);
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names.isEmpty() ? fallback : names.join(QStringLiteral(", "));
}

QString label(const AppLocalizations& texts, const char16_t* key)
{
    return texts.text(QString::fromUtf16(key));
}

} // namespace

std::optional<QString> resolveGroupTipsText(const im::MessageRecord& message,
                                            const AppLocalizations& texts)
{
    const auto* tips = message.elem<im::GroupTipsElem>();
    // Both tests are needed: the type says how the message is to be read, and the pointer is
    // dereferenced below.
    if (message.elemType != im::ElemType::GroupTips || tips == nullptr) {
        return std::nullopt;
    }
    const QString op = memberDisplayName(tips->opMember);
    switch (tips->type) {
    case im::GroupTipsType::Joined:
    case im::GroupTipsType::Left: {
        // Someone who joins or leaves can be the operator too, so the operator's name stands in
        // when the member list gives none.
        const QString names = memberNames(tips->memberList, op);
        if (names.isEmpty()) {
            return std::nullopt;
        }
        const bool joined = tips->type == im::GroupTipsType::Joined;
        return label(texts, joined ? u"chatGroupTipJoined" : u"chatGroupTipLeft").arg(names);
    }
    case im::GroupTipsType::Invited:
    case im::GroupTipsType::Removed: {
        // No fallback here, because the sentence names both sides: the one who acted and those
        // acted upon. If either is missing there is no sentence.
        const QString names = memberNames(tips->memberList, QString());
        if (names.isEmpty() || op.isEmpty()) {
            return std::nullopt;
        }
        const bool invited = tips->type == im::GroupTipsType::Invited;
        // Both values go into one arg call, which fills the places in a single pass, so a "%2"
        // inside a name stays as typed.
        return label(texts, invited ? u"chatGroupTipInvited" : u"chatGroupTipRemoved")
            .arg(op, names);
    }
    case im::GroupTipsType::InfoChanged:
        // Changes of other kinds are skipped and the first name change decides. A tip without a
        // name change ends in no sentence.
        for (const im::GroupChangeInfo& change : tips->groupChangeInfoList) {
            if (change.type != int(im::GroupChangeType::Name)) {
                continue;
            }
            const QString name = change.value.trimmed();
            if (name.isEmpty() || op.isEmpty()) {
                return std::nullopt;
            }
            return label(texts, u"chatGroupTipRenamed").arg(op, name);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString resolveChatMessageText(const im::MessageRecord& message, const AppLocalizations& texts)
{
    // The payloads must be tried before the switch: files and contact cards travel as custom
    // messages, which the switch would reduce to the general message text.
    if (const auto file = parseChatFileMessage(message)) {
        if (isImageChatFile(file->contentType, file->fileName)) {
            return label(texts, u"chatPreviewImage");
        }
        return label(texts, u"chatPreviewFileNamed").arg(file->fileName);
    }
    if (isChatContactCardMessage(message)) {
        return u'[' + label(texts, u"chatContactCardLabel") + u']';
    }
    switch (message.elemType) {
    case im::ElemType::Text: {
        const auto* text = message.elem<im::TextElem>();
        return text ? text->text.trimmed() : QString();
    }
    case im::ElemType::Image:
        return label(texts, u"chatPreviewImage");
    case im::ElemType::Sound:
        return label(texts, u"chatPreviewVoice");
    case im::ElemType::Video:
        return label(texts, u"chatPreviewVideo");
    case im::ElemType::File:
        return label(texts, u"chatPreviewFile");
    case im::ElemType::Location:
        return label(texts, u"chatPreviewLocation");
    case im::ElemType::Face:
        return label(texts, u"chatPreviewSticker");
    case im::ElemType::GroupTips:
        return resolveGroupTipsText(message, texts)
            .value_or(label(texts, u"chatPreviewSystemMessage"));
    case im::ElemType::Merger:
        return label(texts, u"chatPreviewChatHistory");
    case im::ElemType::GroupReport:
        return label(texts, u"chatPreviewSystemMessage");
    case im::ElemType::Stream:
        return label(texts, u"chatPreviewStreaming");
    // Reached by custom messages that neither payload check above recognised; they get the general
    // text after the switch.
    case im::ElemType::Custom:
    case im::ElemType::None:
        break;
    }
    return label(texts, u"chatPreviewMessage");
}
