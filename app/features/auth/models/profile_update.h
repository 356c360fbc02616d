#pragma once

#include <QString>

#include <optional>

// The profile fields to change; only the given ones are sent.
struct ProfileUpdate {
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> avatarUrl = std::nullopt;
    std::optional<QString> gender = std::nullopt;
    std::optional<QString> country = std::nullopt;
    std::optional<QString> bio = std::nullopt;
    std::optional<bool> translationAuto = std::nullopt;
    std::optional<QString> translationTargetLanguage = std::nullopt;
    std::optional<bool> translationShowOriginal = std::nullopt;
};
