/*
 * Keeps the number short; zero and negative counts print unchanged.
 */
#include "features/messages/utils/count_badge_text.h"

QString countBadgeText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
