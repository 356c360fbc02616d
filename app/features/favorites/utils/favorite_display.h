#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

class AppLocalizations;
class FavoriteItem;

// What a favourite's row shows.
namespace favorite_display {

// Texts and notes: the content; images: the file name; files: the file name and its size in
// brackets ("report.pdf (2.0 MB)"); empty for an image or file without its file.
QString summary(const FavoriteItem& item);
// The sender's nickname and the source's title, the non-empty ones joined by " · ".
QString origin(const FavoriteItem& item);
// The creation time in the chat's message-time format, local; empty without one.
QString createdTime(const FavoriteItem& item, const AppLocalizations& texts,
                    const QString& localeTag, const QDateTime& now = QDateTime::currentDateTime());
// The picture an image favourite shows in its row: only one that has a public URL, and then
// only an address inside the configured object storage (the URL comes from a peer's message);
// empty for every other favourite.
QUrl thumbnailUrl(const FavoriteItem& item);

} // namespace favorite_display
