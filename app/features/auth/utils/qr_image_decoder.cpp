/*
 * Converts the picture to 8-bit grey, lets ZXing search it for QR codes and collects the valid
 * results as QStrings.
 */
#include "features/auth/utils/qr_image_decoder.h"

// Texts as UTF-8 strings, the library's coming default.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace qr_image_decoder {

QStringList decode(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    // Must outlive the view, which points into these pixels without copying them.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The row stride is passed because QImage pads rows to 4 bytes: a width of 101 takes 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
    const ZXing::DecodeHints hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) {
            const std::string text = result.text();
            texts.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
    }
    return texts;
}

} // namespace qr_image_decoder
