#pragma once

#include <QLocale>

class LocaleStorage;

// The interface language the program starts with, read before the first frame.
class LocaleBootstrap final {
public:
    LocaleBootstrap() = delete;

    // English until load has run.
    static QLocale initial();

    static void load(const LocaleStorage& storage);
};
