/*
 * Assembles the translation part of the server: its two tables, its routes and the lookups into
 * user and message data. The constructor builds the endpoints around shared stores, scripts and a
 * directory whose functions are still empty; start() fills in those functions from the services it
 * finds. Requests then reach the endpoints through the registered routes, while the development
 * routes change the same script list that the translation endpoint takes from.
 */
#include "localserver/translation/translation_area.h"

#include "im/message_json.h"
#include "localserver/accounts/user_store.h"
#include "localserver/core/database.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/api_router.h"
#include "localserver/http/stream_responder.h"
#include "localserver/im/im_admin.h"
#include "localserver/translation/stand_in_translator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace localserver {

// Members are built in the order the header declares them, so the directory, stores, scripts and
// session rules must stay declared above the endpoints that receive them. The pause setting is
// read once here; a later change of it does not reach the endpoint.
TranslationArea::TranslationArea(ServerContext& context)
    : m_context(context)
    , m_results(context.database(), context.clock())
    , m_preferences(context.database(), context.clock())
    , m_sessions(m_directory)
    , m_translation(context, StandInTranslator::builtIn(), m_results, m_sessions, m_scripts,
                    context.settings().integer(QStringLiteral("translation_stream_pause_ms"),
                                               TranslationEndpoint::kDefaultPauseMs))
    , m_preferenceEndpoints(context, m_directory, m_preferences)
{}

// A result is unique per conversation, message and language, so a message translated into zh, en
// and ru takes three rows. A preference is unique per owner and peer, which lets the two sides of
// a chat choose different languages. The detected language is the one column that may be null.
QList<Migration> TranslationArea::migrations() const
{
    return {Migration{
        area(),
        1,
        {QStringLiteral("CREATE TABLE translation_results ("
                        "conversation_key TEXT NOT NULL, message_id TEXT NOT NULL, "
                        "language TEXT NOT NULL, text TEXT NOT NULL, confidence REAL NOT NULL, "
                        "detected_lang TEXT, created_at TEXT NOT NULL, "
                        "PRIMARY KEY (conversation_key, message_id, language))"),
         QStringLiteral("CREATE TABLE translation_preferences ("
                        "owner_id TEXT NOT NULL, peer_id TEXT NOT NULL, "
                        "target_language TEXT NOT NULL, updated_at TEXT NOT NULL, "
                        "PRIMARY KEY (owner_id, peer_id))")}}};
}

// A service that is not found leaves its functions unset, and the directory's helper methods then
// answer false or nothing. The lambdas capture raw pointers, to the user store or to this area, so
// both must outlive every use of the directory.
void TranslationArea::start()
{
    if (UserStore* users = m_context.services().find<UserStore>()) {
        m_directory.userExists = [users](const QString& userId) { return users->exists(userId); };
        m_directory.globalTargetLanguage =
            [users](const QString& userId) -> std::optional<QString> {
            // An unknown user gives no language at all, which callers can tell apart from a known
            // user's setting.
            const std::optional<UserRecord> user = users->findById(userId);
            return user ? std::optional<QString>(user->translationTargetLanguage) : std::nullopt;
        };
    }
    // Group membership is the IM service's; its rows live in the same database, and a member
    // who was removed keeps the row with a removal mark.
    if (m_context.services().find<im::ImAdmin>()) {
        // The row's existence is the whole answer: next() is true when an unremoved membership row
        // was found.
        m_directory.isGroupMember = [this](const QString& groupId, const QString& userId) {
            return m_context.database()
                .exec(QStringLiteral("SELECT 1 FROM im_group_members WHERE group_id = ? AND "
                                     "user_id = ? AND removal_seq IS NULL"),
                      {groupId, userId})
                .next();
        };
        // Messages are the IM service's too: one-to-one ones name both sides, group ones their
        // group.
        m_directory.findMessage =
            [this](
                const QString& userId, const QString& messageId,
                const QString& conversationId) -> std::optional<TranslationDirectory::ChatMessage> {
            static const QString kDirect = QStringLiteral("c2c_");
            static const QString kGroup = QStringLiteral("group_");
            // A conversation id with neither prefix cannot be looked up and counts as no message
            // found.
            const bool direct = conversationId.startsWith(kDirect);
            if (!direct && !conversationId.startsWith(kGroup))
                return std::nullopt;
            // Cuts the prefix off to leave the bare id: "c2c_u42" gives the peer "u42", "group_g7"
            // gives the group "g7".
            const QString target = conversationId.mid((direct ? kDirect : kGroup).size());
            // The one-to-one query binds the two ids in both orders, since either side may have
            // sent the message, and thereby finds only messages the user sent or received. The
            // empty group_id keeps group messages out. The group query matches on message and
            // group alone; userId plays no part in it.
            QSqlQuery row =
                direct ? m_context.database().exec(
                             QStringLiteral("SELECT sender, elem_type, status, record_json FROM "
                                            "im_messages WHERE msg_id = ? AND group_id = '' AND "
                                            "((sender = ? AND receiver = ?) OR (sender = ? AND "
                                            "receiver = ?))"),
                             {messageId, userId, target, target, userId})
                       : m_context.database().exec(
                             QStringLiteral("SELECT sender, elem_type, status, record_json FROM "
                                            "im_messages WHERE msg_id = ? AND group_id = ?"),
                             {messageId, target});
            if (!row.next())
                return std::nullopt;
            // The sender is filled in for every row found, while the text starts empty and stays
            // so for recalled messages, other element types and records that fail to parse. The
            // endpoint can therefore still recognise the sender when there is no text to compare.
            TranslationDirectory::ChatMessage message{row.value(0).toString(), {}};
            const auto type = ::im::ElemType(row.value(1).toInt());
            const auto status = ::im::MessageStatus(row.value(2).toInt());
            if (type == ::im::ElemType::Text && status != ::im::MessageStatus::Recalled) {
                const ::im::ImResult<::im::MessageRecord> record = ::im::messageFromJson(
                    QJsonDocument::fromJson(row.value(3).toByteArray()).object());
                if (const auto* text = record.ok() ? record.data->elem<::im::TextElem>() : nullptr)
                    message.text = text->text;
            }
            return message;
        };
        // Records of merged forwards are the IM service's too: a candidate row is one whose JSON
        // holds the id, read whole to compare the record's own id exactly.
        m_directory.findForwardedRecord = [this](const QString& userId,
                                                 const QString& conversationId,
                                                 const QString& recordMessageId,
                                                 const QString& sourceConversationId) {
            static const QString kDirect = QStringLiteral("c2c_");
            static const QString kGroup = QStringLiteral("group_");
            const bool direct = conversationId.startsWith(kDirect);
            if (!direct && !conversationId.startsWith(kGroup))
                return false;
            const QString target = conversationId.mid((direct ? kDirect : kGroup).size());
            // The join ties each merged record to the message that carries it, which limits the
            // search to this conversation. The instr() test is only a coarse filter: looking for
            // "12" also returns a record that mentions "123", so the loop below has to compare the
            // parsed id.
            QSqlQuery rows =
                direct
                    ? m_context.database().exec(
                          QStringLiteral("SELECT mm.record_json, m.record_json FROM im_merged mm "
                                         "JOIN im_messages m ON m.msg_id = mm.root_msg_id "
                                         "WHERE instr(mm.record_json, ?) > 0 AND m.group_id = "
                                         "'' AND ((m.sender = ? AND m.receiver = ?) OR "
                                         "(m.sender = ? AND m.receiver = ?))"),
                          {recordMessageId, userId, target, target, userId})
                    : m_context.database().exec(
                          QStringLiteral("SELECT mm.record_json, m.record_json FROM im_merged mm "
                                         "JOIN im_messages m ON m.msg_id = mm.root_msg_id "
                                         "WHERE instr(mm.record_json, ?) > 0 AND m.group_id = ?"),
                          {recordMessageId, target});
            // Several rows can hold the id, so a row that fails either test only moves the search
            // on; false is returned once all rows are used up.
            while (rows.next()) {
                const ::im::ImResult<::im::MessageRecord> record = ::im::messageFromJson(
                    QJsonDocument::fromJson(rows.value(0).toByteArray()).object());
                if (!record.ok() || record.data->msgID != recordMessageId)
                    continue;
                // The merged message's cloud data names where its records came from.
                if (sourceConversationId.isEmpty() ||
                    rows.value(1).toString().contains(sourceConversationId))
                    return true;
            }
            return false;
        };
    }
}

// The handlers capture this area, so it must outlive the router's use of them. Only the
// translation route is given a StreamResponder, because one request there may be answered in full
// or as a series of events; the others return a finished response.
void TranslationArea::registerRoutes(ApiRouter& router)
{
    router.apiStream(HttpMethod::Post, QStringLiteral("/translation/sessions/{sessionId}/messages"),
                     [this](const ApiRequest& request, StreamResponder& stream) {
                         return m_translation.handle(request, stream);
                     });
    router.api(HttpMethod::Put,
               QStringLiteral("/conversations/{conversationId}/translation-preference"),
               [this](const ApiRequest& request) { return m_preferenceEndpoints.put(request); });
    router.api(HttpMethod::Get, QStringLiteral("/users/{peerUserId}/translation-preference"),
               [this](const ApiRequest& request) { return m_preferenceEndpoints.get(request); });

    // One path serves three methods: GET lists the scripts, POST adds one and answers with its id,
    // and DELETE drops them all.
    const QString scripts = QStringLiteral("/__dev/translation/scripts");
    router.add(HttpMethod::Get, scripts, [this](const ApiRequest&) {
        QJsonArray list;
        for (const TranslationStreamScript& script : m_scripts.scripts()) {
            list.append(script.toJson());
        }
        return ApiResponse::ok(QJsonObject{{QStringLiteral("items"), list}});
    });
    router.add(HttpMethod::Post, scripts, [this](const ApiRequest& request) {
        const int id = m_scripts.add(TranslationStreamScript::fromJson(request.jsonBody()));
        return ApiResponse::ok(QJsonObject{{QStringLiteral("id"), id}});
    });
    router.add(HttpMethod::Delete, scripts, [this](const ApiRequest&) {
        m_scripts.clear();
        return ApiResponse::ok();
    });
}

// Drops queued scripts and pending marks, so neither a prepared answer nor a wait for a sender's
// result carries over. No statement is run here against the area's tables.
void TranslationArea::resetState()
{
    m_scripts.clear();
    m_results.clearPending();
}

} // namespace localserver
