#pragma once

#include <QString>

// A country code the phone fields offer, with the key of its label in the interface texts.
struct PhoneCountry {
    QString code;
    QString labelKey;
};
