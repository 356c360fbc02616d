#pragma once

#include <QString>

// A country code the phone fields offer, with its labels.
struct PhoneCountry {
    QString code;
    QString label;
    QString chineseLabel;
};
