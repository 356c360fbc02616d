#pragma once

#include "core/state/provider_container.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/message_translation.h"
#include "im/message_record.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppLocalizations;

// The records inside one merged-forward message, one row each: sender, time and content (text,
// picture or file), with a record's translation when it was asked for.
class ChatMergedRecordModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The merged history view makes its records.")

public:
    enum class Kind { Text, Image, File };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        SenderNameRole,
        TimeTextRole,
        TextRole,
        TranslatableRole,
        TranslationStatusRole,
        TranslatedTextRole,
        TranslationErrorRole,
        TranslationExpandedRole,
        FileNameRole,
        FileSizeTextRole,
        FileIdRole,
        FileConversationIdRole,
        FileChecksumRole,
        FilePublicUrlRole,
    };

    struct Record {
        im::MessageRecord message;
        std::optional<ChatFileMessagePayload> file;
        Kind kind = Kind::Text;
        MessageTranslation translation;
        bool expanded = true;
    };

    ChatMergedRecordModel(std::function<const AppLocalizations&()> texts,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(const QList<im::MessageRecord>& records, bool canTranslate);
    const Record* recordAt(int row) const;
    void setTranslation(int row, const MessageTranslation& translation);
    void setExpanded(int row, bool expanded);

private:
    std::function<const AppLocalizations&()> m_texts;
    QList<Record> m_records;
    bool m_canTranslate = false;
};

// The merged history view without pixels: it fetches the records once (those the message
// carries, else from the IM service), says when that failed, and runs each record's menu:
// copy, copy image, save as, and translate on request (into the user's target language, one
// request per record at a time, results kept only in the view). Files open only through the
// received-file check.
class ChatMergedHistoryViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY messageChanged)
    Q_PROPERTY(QString title READ title NOTIFY messageChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(ChatMergedRecordModel* records READ records CONSTANT)

public:
    enum class Status { Loading, Failed, Empty, List };
    Q_ENUM(Status)

    explicit ChatMergedHistoryViewState(QObject* parent = nullptr);
    ~ChatMergedHistoryViewState() override;

    void classBegin() override {}
    void componentComplete() override;

    QVariant messageValue() const;
    void setMessage(const QVariant& message);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    QString title() const;
    Status status() const { return m_status; }
    ChatMergedRecordModel* records() { return &m_records; }

    // "group_" + the merger's group id, else "c2c_" + its user id, else none: without it no
    // record can be translated.
    std::optional<QString> translationSessionId() const;

    // Fetches the records; only the first call does anything.
    Q_INVOKABLE void load();
    // The record menu at the pointer (window coordinates), over the content's window rectangle;
    // `translatedText` is the translation under the pointer, or "".
    Q_INVOKABLE void openMenu(int row, const QRectF& contentRect, const QPointF& pointer,
                              const QString& translatedText);
    Q_INVOKABLE void translate(int row);
    Q_INVOKABLE void toggleTranslation(int row);
    Q_INVOKABLE void openFile(int row);
    Q_INVOKABLE void openImage(int row);

Q_SIGNALS:
    void messageChanged();
    void statusChanged();

private:
    const AppLocalizations& texts() const;
    void setStatus(Status status);
    QCoro::Task<void> fetch();
    QCoro::Task<void> showMenu(int row, QRectF contentRect, QPointF pointer,
                               QString translatedText);
    QCoro::Task<void> runTranslation(int row);
    QCoro::Task<void> downloadAndOpen(ChatFileMessagePayload payload);

    std::optional<im::MessageRecord> m_message;
    QPointer<QQuickItem> m_view;
    ProviderContainer* m_container = nullptr;
    ChatMergedRecordModel m_records;
    Status m_status = Status::Loading;
    bool m_loadStarted = false;
    QSet<int> m_translating;
};
