#pragma once

#include "core/router/route_page.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_file_pick_selection.h"
#include "features/chat/models/chat_mention_draft.h"
#include "features/chat/presentation/pages/chat_page_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;
class ChatUploadsNotifier;
class Contact;
class FavoriteItem;

// The chat page's composer without pixels: the text field it is given is the composer's text
// (its text, selection and input-method composition), and this object does everything the
// composer and its banners do with it: Enter and Shift+Enter, Backspace by whole characters,
// Ctrl+V's clipboard check, sending the text with the page's reply and the mentions, the "@" of
// a work group that opens the member picker, the emoji panel's edits, the pasted image and
// copied file banners, the composer's stored height and the four attachment pickers.
//
// Files go to the chat's uploads, which belong to the session and send one file at a time: a file
// pasted or picked while another upload runs waits there, and goes also when the page is gone.
class ChatComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)
    // The text, trimmed, is not empty.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // The stored height (before the window's bound is applied).
    Q_PROPERTY(double storedHeight READ storedHeight NOTIFY storedHeightChanged)
    Q_PROPERTY(QStringList emojis READ emojis CONSTANT)
    Q_PROPERTY(QStringList recentEmojis READ recentEmojis NOTIFY recentEmojisChanged)
    Q_PROPERTY(bool mentionPickerOpen READ mentionPickerOpen NOTIFY mentionPickerOpenChanged)
    // The image pasted from the clipboard that waits for "Send": its PNG on disk.
    Q_PROPERTY(bool hasPastedImage READ hasPastedImage NOTIFY pastedImageChanged)
    Q_PROPERTY(QString pastedImageFile READ pastedImageFile NOTIFY pastedImageChanged)
    // The copied chat file (not an image) that the file banner offers.
    Q_PROPERTY(bool hasCopiedFile READ hasCopiedFile NOTIFY copiedFileChanged)
    Q_PROPERTY(QString copiedFileName READ copiedFileName NOTIFY copiedFileChanged)
    Q_PROPERTY(QString copiedFileSizeText READ copiedFileSizeText NOTIFY copiedFileChanged)

public:
    static constexpr int kMaxMentions = 30;
    static constexpr qsizetype kMentionNameCodePoints = 32;
    static constexpr int kMaxPhotos = 9;
    static constexpr double kMaxHeightShare = 0.6;
    static constexpr double kEmojiPopupWidth = 384;
    static constexpr double kEmojiPopupHeight = 320;

    explicit ChatComposerState(QObject* parent = nullptr);
    ~ChatComposerState() override;

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);
    QQuickItem* field() const { return m_field; }
    void setField(QQuickItem* field);

    bool canSend() const { return m_canSend; }
    double storedHeight() const;
    static QStringList emojis();
    QStringList recentEmojis() const;
    bool mentionPickerOpen() const { return m_mentionPickerOpen; }
    bool hasPastedImage() const { return m_pastedImage.has_value(); }
    QString pastedImageFile() const { return m_pastedImage ? m_pastedImage->file : QString(); }
    bool hasCopiedFile() const;
    QString copiedFileName() const;
    QString copiedFileSizeText() const;
    const ChatMentionDraft& mentionDraft() const { return m_mentionDraft; }

    // A key pressed in the text field; true when it was handled here (the field must not).
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    // Sends the text with the reply being composed and the mentions; nothing for a blank text.
    // A send that fails before its message shows in the chat gives the text, its mentions and
    // its reply back to the composer (when nothing was typed meanwhile), so nothing typed is lost.
    Q_INVOKABLE void send();
    // The field pasted (the key or the menu): looks at the clipboard for an image.
    Q_INVOKABLE void checkClipboardImage();
    Q_INVOKABLE void sendPastedImage();
    Q_INVOKABLE void dismissPastedImage();
    Q_INVOKABLE void sendPastedFile();
    Q_INVOKABLE void dismissPastedFile();

    // The emoji panel: inserts at the caret (recording it as recently used), deletes backwards.
    Q_INVOKABLE void insertEmoji(const QString& emoji);
    Q_INVOKABLE void deleteBackward();

    // The height shown in a window `windowHeight` high, and the drag handle.
    Q_INVOKABLE double shownHeight(double windowHeight) const;
    Q_INVOKABLE void dragTo(double height, double windowHeight);
    Q_INVOKABLE void persistHeight();
    // Where the emoji popup goes for the Emoji tool at `tool` (window coordinates).
    Q_INVOKABLE static QPointF emojiPopupPosition(const QRectF& tool, const QSizeF& window);

    // The tools.
    Q_INVOKABLE void pickPhotos();
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void pickFavorite();
    Q_INVOKABLE void pickContactCard();
    Q_INVOKABLE void openTranslationSettings();

Q_SIGNALS:
    void pageChanged();
    void fieldChanged();
    void canSendChanged();
    void storedHeightChanged();
    void recentEmojisChanged();
    void mentionPickerOpenChanged();
    void pastedImageChanged();
    void copiedFileChanged();

private Q_SLOTS:
    void onFieldChanged();

private:
    // What the field holds: its text, its selection and whether an input method composes.
    struct Value {
        QString text;
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        bool composing = false;
    };
    struct PastedImage {
        quint64 hash = 0;
        QString file; // the image as PNG in the temporary directory
    };

    void attach();
    Value currentValue() const;
    // A change of the field, seen once the field has settled (text and caret both moved).
    void scheduleComposerChanged();
    void onComposerChanged();
    // Replaces the field's text and caret and takes the change at once.
    void applyEdit(const QString& text, qsizetype cursor);
    // Puts back a text whose send failed before it was shown, unless the field holds a new one.
    void restoreUnsent(const QString& text, const ChatMentionDraft& mentions,
                       const std::optional<ChatReply>& reply, const QString& replyKey);
    QCoro::Task<void> pickMention(qsizetype atPosition, QString textAtTrigger);

    // Replaces the selection of `value` by `insert` through the field's own editing, and puts
    // the caret at `cursor`.
    void replaceSelection(const Value& value, const QString& insert, qsizetype cursor);
    QCoro::Task<void> sendPastedImageTask(PastedImage image);
    QCoro::Task<void> sendPastedFileTask(ChatFileMessagePayload payload);
    QCoro::Task<void> pickPhotosTask();
    QCoro::Task<void> pickFileTask();
    QCoro::Task<void> pickFavoriteTask();
    QCoro::Task<void> pickContactCardTask();
    // The size and type rule, then the chat's uploads take the file (to send it after those
    // before it): its upload's id, or none when it was refused (with its toast). With
    // `removeWhenSent` the file is the program's own copy, which the uploads remove once sent.
    std::optional<QString> queueLocalFile(const QString& path, const QString& name,
                                          qint64 sizeBytes, bool removeWhenSent = false);
    // The same, then waits for the upload's end; false when the file was refused.
    QCoro::Task<bool> sendLocalFile(QString path, QString name, qint64 sizeBytes,
                                    bool removeWhenSent = false);
    // After each of these uploads has ended, while the page is there, shows the newest end.
    QCoro::Task<void> afterEachSettled(QStringList uploadIds);
    // Pushes `page` onto the detail pane and waits for what it hands back (none when it leaves
    // without answering).
    QCoro::Task<QVariant> pushForResult(RoutePage page);
    void dropPastedImage();
    void afterSend();

    ProviderContainer* container() const { return m_container; }
    QPointer<ChatNotifier> chat() const;
    ChatUploadsNotifier* uploads() const;
    const AppLocalizations& texts() const;
    QQuickItem* view() const;
    void showErrorToast(const QString& text);
    void showInfoToast(const QString& text);

    QPointer<ChatPageState> m_page;
    QPointer<QQuickItem> m_field;
    ProviderContainer* m_container = nullptr;
    bool m_attached = false;
    bool m_canSend = false;
    bool m_changeScheduled = false;
    bool m_mentionPickerOpen = false;
    Value m_lastValue;
    ChatMentionDraft m_mentionDraft;
    std::optional<PastedImage> m_pastedImage;
    ProviderSubscription m_heightSubscription;
    ProviderSubscription m_recentSubscription;
    ProviderSubscription m_copiedSubscription;
};

// Reads the user ids of the mention links that chat bubbles show.
class ChatMentionLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The mentioned user's id, or "" for a link that is no mention.
    Q_INVOKABLE static QString userIdOf(const QString& link);
};
