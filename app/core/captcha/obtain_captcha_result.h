#pragma once

#include "core/captcha/geetest_captcha_result.h"

#include <QCoroTask>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class ProviderContainer;

// The captcha flow of a page: runs a verification in the interface language and gives its
// result, or nothing after showing why through `showMessage` (the callers show it as an error
// toast). Failures other than the captcha's own pass to the caller.
QCoro::Task<std::optional<GeetestCaptchaResult>>
obtainCaptchaResult(ProviderContainer& container, QLocale locale,
                    std::function<void(const QString& message)> showMessage);
