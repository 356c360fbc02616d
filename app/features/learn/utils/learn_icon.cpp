/*
 * Maps icon keys to the SVG resources of the learn feature, through one helper that builds each
 * URL.
 */
#include "features/learn/utils/learn_icon.h"

#include <QHash>

namespace {

QUrl icon(const QString& name)
{
    return QUrl(QStringLiteral("qrc:/assets/icons/learn/") + name + QStringLiteral(".svg"));
}

} // namespace

QUrl learnIconForKey(const QString& iconKey)
{
    // The table is also the list of accepted keys, so an unknown key never becomes part of a path.
    // One entry changes the name: "health_and_safety" shows heart_outline.svg.
    static const QHash<QString, QString> icons{
        {QStringLiteral("waving_hand"), QStringLiteral("waving_hand")},
        {QStringLiteral("shopping_bag"), QStringLiteral("shopping_bag")},
        {QStringLiteral("flight_takeoff"), QStringLiteral("flight_takeoff")},
        {QStringLiteral("groups"), QStringLiteral("groups")},
        {QStringLiteral("health_and_safety"), QStringLiteral("heart_outline")},
        {QStringLiteral("sports_soccer"), QStringLiteral("sports_soccer")},
        {QStringLiteral("cake"), QStringLiteral("cake")},
        {QStringLiteral("school"), QStringLiteral("school")},
    };
    // "cake" gives qrc:/assets/icons/learn/cake.svg, while "Cake" or an empty key gives
    // open_book.svg.
    return icon(icons.value(iconKey, QStringLiteral("open_book")));
}

namespace learn_icon {

QUrl openBook()
{
    return icon(QStringLiteral("open_book"));
}

QUrl cloudOff()
{
    return icon(QStringLiteral("cloud_off"));
}

QUrl searchOff()
{
    return icon(QStringLiteral("search_off"));
}

} // namespace learn_icon
