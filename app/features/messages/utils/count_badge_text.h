#pragma once

#include <QString>

// The number on a red count pill: the count up to 99, "99+" from 100.
QString countBadgeText(int count);
