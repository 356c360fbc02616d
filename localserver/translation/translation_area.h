#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/translation/translation_directory.h"
#include "localserver/translation/translation_endpoint.h"
#include "localserver/translation/translation_preference_endpoints.h"
#include "localserver/translation/translation_preference_store.h"
#include "localserver/translation/translation_result_store.h"
#include "localserver/translation/translation_session_rules.h"
#include "localserver/translation/translation_stream_script.h"

namespace localserver {

class ServerContext;

// Translation: the endpoint of plain and streamed translations (a stand-in phrase book with a
// marked demonstration gloss, no translation service), the per-chat translation preferences and
// the development scripts of streamed answers:
//   GET    /__dev/translation/scripts
//   POST   /__dev/translation/scripts   a TranslationStreamScript
//   DELETE /__dev/translation/scripts
// Settings: "translation_stream_pause_ms" (default 50), the wait between two streamed events.
class TranslationArea final : public Endpoints {
public:
    explicit TranslationArea(ServerContext& context);

    QString area() const override { return QStringLiteral("translation"); }
    QList<Migration> migrations() const override;
    void start() override;
    void registerRoutes(ApiRouter& router) override;
    void resetState() override;

private:
    ServerContext& m_context;
    TranslationDirectory m_directory;
    TranslationResultStore m_results;
    TranslationPreferenceStore m_preferences;
    TranslationStreamScripts m_scripts;
    TranslationSessionRules m_sessions;
    TranslationEndpoint m_translation;
    TranslationPreferenceEndpoints m_preferenceEndpoints;
};

} // namespace localserver
