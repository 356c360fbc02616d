#pragma once

#include "core/theme/app_text_style.h"
#include "core/theme/app_text_variant.h"

// The style of each AppTextVariant.
namespace AppTextStyles {

AppTextStyle resolve(AppTextVariant::Variant variant);

} // namespace AppTextStyles
