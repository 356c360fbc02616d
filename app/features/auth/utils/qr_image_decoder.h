#pragma once

#include <QImage>
#include <QStringList>

// The texts of the QR codes in a picture (a camera frame or a file), in the order found; empty
// when there is none or the picture cannot be read.
namespace qr_image_decoder {

QStringList decode(const QImage& image);

} // namespace qr_image_decoder
