#pragma once

#include "core/state/provider.h"

#include <QString>

#include <optional>

class PreferenceStore;

// The translate tool's target language on this machine ("translate_tool_target_lang"), stored
// normalised.
class TranslateToolPrefsStorage final {
public:
    explicit TranslateToolPrefsStorage(PreferenceStore& store);

    // None when absent or blank.
    std::optional<QString> readTargetLanguage() const;
    void writeTargetLanguage(const QString& code);
    void removeTargetLanguage();

private:
    PreferenceStore& m_store;
};

extern const Provider<TranslateToolPrefsStorage> translateToolPrefsStorageProvider;
