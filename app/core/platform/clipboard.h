#pragma once

#include <QByteArray>
#include <QString>

// The system clipboard's image.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Puts the encoded image on the clipboard as an image, together with the bytes themselves
    // under `contentType`, so the program can read back exactly what it wrote. False when the
    // bytes do not decode as an image.
    virtual bool setImageBytes(const QByteArray& bytes, const QString& contentType) = 0;
    // The encoded bytes of the clipboard's image under an image content type; empty when the
    // clipboard holds none.
    virtual QByteArray imageBytes() const = 0;
};
