/*
 * Works out what the history views show or hand back for a message: its id, time label, picture
 * address, video length, and a file's colour and caption. The functions keep no state; the
 * language comes in as texts and a locale tag. Missing data gives an empty optional or an empty
 * string, so callers can leave the part out.
 */
#include "features/chat_history/utils/chat_history_entries.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_colors.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/utils/chat_file_icon.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_history_day_window.h"
#include "features/chat/utils/chat_search_predicates.h"

#include <QLocale>

namespace {

QLocale localeOf(const QString& localeTag)
{
    // The result is one of three fixed locales, whatever region the tag names, so dates keep to
    // the languages the interface has.
    switch (AppLocalizations::of(QLocale(localeTag)).language()) {
    case AppLocalizations::Language::zh:
        return QLocale(QLocale::Chinese, QLocale::China);
    case AppLocalizations::Language::ru:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case AppLocalizations::Language::en:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

std::optional<QString> resolveMessageId(const im::MessageRecord& message)
{
    // The chat names its messages the same way.
    return chatMessageKey(message);
}

QString formatChatHistoryResultTime(qint64 timestamp, const AppLocalizations& texts,
                                    const QString& localeTag, const QDateTime& now)
{
    // The probe carries only the time stamp, so the day comes from the same rule that is used for
    // whole messages.
    im::MessageRecord probe;
    probe.timestamp = timestamp;
    const std::optional<QDate> day = chatHistoryMessageDay(probe);
    if (!day) {
        return {};
    }
    // Both sides are compared as local dates; a UTC date would move messages near midnight to the
    // wrong day.
    const QDate today = now.toLocalTime().date();
    const QLocale locale = localeOf(localeTag);
    if (*day == today) {
        // The pattern is fixed, so the time is on the 24-hour clock in each language.
        return locale.toString(QDateTime::fromSecsSinceEpoch(timestamp).toLocalTime().time(),
                               QStringLiteral("HH:mm"));
    }
    // By the calendar, not by 86,400 s: the day before a clock change is 23 or 25 hours long.
    if (*day == today.addDays(-1)) {
        return texts.text(QStringLiteral("historyYesterday"));
    }
    // 5 March reads "05.03" in Russian and "3/5" otherwise. The year is not shown, so older years
    // look the same.
    return locale.toString(*day, localeTag.startsWith(QLatin1String("ru")) ? QStringLiteral("dd.MM")
                                                                           : QStringLiteral("M/d"));
}

std::optional<im::MessageRecord> earliestChatHistoryMessage(const QList<im::MessageRecord>& list)
{
    const im::MessageRecord* earliest = nullptr;
    for (const im::MessageRecord& message : list) {
        // A time stamp below 1 means no time; counted, a 0 would win over every real message.
        if (message.timestamp < 1) {
            continue;
        }
        // The strict comparison keeps the first of several messages with the same time.
        if (!earliest || message.timestamp < earliest->timestamp) {
            earliest = &message;
        }
    }
    return earliest ? std::optional(*earliest) : std::nullopt;
}

bool isChatHistoryGridVideo(const im::MessageRecord& message)
{
    // The message type settles it without parsing; only other messages are read as a chat file.
    if (message.elemType == im::ElemType::Video) {
        return true;
    }
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
    return payload && isVideoChatFile(payload->contentType, payload->fileName);
}

std::optional<QString> resolveNativeImageMessageUrl(const im::MessageRecord& message)
{
    const auto* image = message.elem<im::ImageElem>();
    // Both the type and the element must fit, since the variants are read through the pointer
    // below.
    if (message.elemType != im::ElemType::Image || !image) {
        return std::nullopt;
    }
    // Walks from the back and skips blank addresses: with the last of three variants blank, the
    // second one is returned.
    for (auto it = image->variants.crbegin(); it != image->variants.crend(); ++it) {
        const QString url = it->url.trimmed();
        if (!url.isEmpty()) {
            return url;
        }
    }
    return std::nullopt;
}

std::optional<QString> chatHistoryVideoDurationLabel(const im::MessageRecord& message)
{
    const auto* video = message.elem<im::VideoElem>();
    if (message.elemType != im::ElemType::Video || !video || video->durationSeconds <= 0) {
        return std::nullopt;
    }
    // Minutes are not split into hours: 75 s gives "01:15" and 3,725 s gives "62:05".
    const int seconds = video->durationSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString resolveChatFilePickerMessageKey(const im::MessageRecord& message,
                                        const ChatFileMessagePayload& payload)
{
    return resolveMessageId(message).value_or(payload.fileId);
}

QColor chatHistoryFileTypeColor(const QString& fileName)
{
    // The chat's file colours, where pictures are not told apart from other files.
    return isImageFileName(fileName) ? QColor::fromRgba(AppColors::secondaryText)
                                     : chatFileIconColor(fileName, false);
}

QString chatHistoryFileCaption(const QString& fileName, qint64 sizeBytes)
{
    const QString extension = fileExtensionFromName(fileName).value_or(QString());
    // A size of 0 or less is left out of the caption instead of being shown as a number.
    if (sizeBytes <= 0) {
        return extension;
    }
    // Without an extension the joined text starts with the space, which trimmed() takes away.
    return QString(extension + u' ' + formatFileSize(sizeBytes)).trimmed();
}

bool isConfiguredStorageUrl(const QString& url)
{
    // Without a checksum the address is accepted only as given, inside the storage.
    return !url.trimmed().isEmpty() &&
           resolveChatImagePublicUrl(QString(), QString(), QString(), url).has_value();
}
