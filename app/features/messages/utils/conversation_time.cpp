/*
 * Picks the moment a conversation row stands for and writes it as text. The choice between time,
 * "yesterday", month and day, and full date compares local calendar dates, not elapsed hours.
 * Patterns and month names follow the language found for localeTag, while the word for yesterday
 * comes from the texts passed in, so a caller should give both for the same language.
 */
#include "features/messages/utils/conversation_time.h"

#include "core/l10n/app_localizations.h"
#include "im/conversation_record.h"

#include <QLocale>

namespace {

using Language = AppLocalizations::Language;

// The patterns the three skeletons give in each interface language.
struct Patterns {
    QString hoursMinutes;
    QString monthDay;
    QString yearMonthDay;
};

// For 5 March 2024 the full date reads 2024/3/5 in zh, 05.03.2024 in ru and 3/5/2024 in en.
Patterns patternsFor(Language language)
{
    switch (language) {
    case Language::zh:
        return {QStringLiteral("HH:mm"), QStringLiteral("M月d日"), QStringLiteral("yyyy/M/d")};
    case Language::ru:
        return {QStringLiteral("HH:mm"), QStringLiteral("d MMM"), QStringLiteral("dd.MM.yyyy")};
    case Language::en:
        break;
    }
    return {QStringLiteral("HH:mm"), QStringLiteral("MMM d"), QStringLiteral("M/d/yyyy")};
}

// Must cover the same languages as patternsFor, so that month names match the pattern they are put
// into.
QLocale localeFor(Language language)
{
    switch (language) {
    case Language::zh:
        return QLocale(QLocale::Chinese, QLocale::China);
    case Language::ru:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case Language::en:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

std::optional<qint64> resolveConversationTimestamp(const im::ConversationRecord& conversation)
{
    // A draft without an edit time falls through to the last message's time.
    if (!conversation.draftText.trimmed().isEmpty() && conversation.draftEditTime > 0) {
        return conversation.draftEditTime;
    }
    if (!conversation.lastMessage) {
        return std::nullopt;
    }
    return conversation.lastMessage->timestamp;
}

QString formatConversationTime(const AppLocalizations& texts, const QString& localeTag,
                               std::optional<qint64> seconds)
{
    return formatConversationTime(texts, localeTag, seconds, QDateTime::currentDateTime());
}

QString formatConversationTime(const AppLocalizations& texts, const QString& localeTag,
                               std::optional<qint64> seconds, const QDateTime& now)
{
    if (!seconds || *seconds <= 0) {
        return {};
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(*seconds).toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QDate day = moment.date();
    const Language language = AppLocalizations::of(QLocale(localeTag)).language();
    const Patterns patterns = patternsFor(language);
    const QLocale locale = localeFor(language);
    if (day == today) {
        return locale.toString(moment, patterns.hoursMinutes);
    }
    // A message of 23:50 read at 00:10 is already yesterday's. Testing this before the year keeps
    // 31 December as yesterday on 1 January.
    if (day == today.addDays(-1)) {
        return texts.text(QStringLiteral("conversationTimeYesterday"));
    }
    if (day.year() == today.year()) {
        return locale.toString(moment, patterns.monthDay);
    }
    return locale.toString(moment, patterns.yearMonthDay);
}
