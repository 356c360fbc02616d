#pragma once

#include <QRgb>

// The colours of the one light theme (ARGB).
namespace AppColors {

inline constexpr QRgb brand = 0xFF0D9488;
inline constexpr QRgb ink = 0xFF18181C;
inline constexpr QRgb secondaryText = 0xFF5C6370;
inline constexpr QRgb tertiaryText = 0xFF8B929E;
inline constexpr QRgb error = 0xFFD03050;
inline constexpr QRgb successMark = 0xFF18A058;
inline constexpr QRgb infoMark = 0xFF2080F0;
inline constexpr QRgb warningMark = 0xFFFF9800;
inline constexpr QRgb border = 0xFFE0E0E6;
inline constexpr QRgb pageBackground = 0xFFECEDEE;
inline constexpr QRgb surface = 0xFFFCFCFC;
inline constexpr QRgb white = 0xFFFFFFFF;

// The Material colour scheme roles that differ from the colours above.
inline constexpr QRgb primaryContainer = 0xFFE6F7F4;
inline constexpr QRgb onPrimaryContainer = 0xFF0F766E;
inline constexpr QRgb secondaryContainer = 0xFFF0F1F4;
inline constexpr QRgb tertiary = 0xFFC9A227;
inline constexpr QRgb errorContainer = 0xFFFDEBEE;
inline constexpr QRgb onErrorContainer = 0xFFB91C1C;
inline constexpr QRgb outlineVariant = 0xFFC8CDD4;

// Behind a picture shown over the whole window, and the veil over a picture being sent.
inline constexpr QRgb mediaBackdrop = 0xFF000000;

// A message brought into view: its bubble's border.
inline constexpr QRgb messageHighlight = 0xFFF0A020;

// The edge of what carries a translation: the translation button and the result bubble.
inline constexpr QRgb translationBorder = 0xFFA7E9DF;

// The tiles of chat files by their kind.
inline constexpr QRgb filePdf = 0xFFD03050;
inline constexpr QRgb fileDocument = 0xFF2563EB;
inline constexpr QRgb fileSpreadsheet = 0xFF18A058;
inline constexpr QRgb filePresentation = 0xFFEA580C;
inline constexpr QRgb fileArchive = 0xFF7C3AED;
inline constexpr QRgb fileImage = 0xFF0891B2;

// The one avatar that is not on the border colour.
inline constexpr QRgb groupAvatarGround = 0xFFDDDDDD;

// The grounds of found users' initials avatars, one chosen by the user id.
inline constexpr QRgb avatarPalette[] = {0xFFD03050, 0xFF18A058, 0xFF8B5CF6, 0xFF0D9488,
                                         0xFFF0A020};

} // namespace AppColors
