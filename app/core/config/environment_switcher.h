#pragma once

#include "core/config/app_environment.h"
#include "core/config/build_distribution.h"
#include "core/config/build_distribution_detector.h"
#include "core/state/provider.h"

#include <QString>

class PreferenceStore;

// Lets a developer switch the backend environment on test distributions, and keeps the choice
// ("environment_override") across restarts. Elsewhere a stored choice is removed at start.
class EnvironmentSwitcher final {
public:
    explicit EnvironmentSwitcher(
        PreferenceStore& preferences,
        BuildDistribution distribution = BuildDistributionDetector::cached());

    // Run once at start-up, after the configuration is loaded and the channel detected.
    static void restore(PreferenceStore& preferences,
                        BuildDistribution distribution = BuildDistributionDetector::cached());

    // The environment whose declared API URL the active one matches, else the one the active
    // environment name reads as, else staging.
    AppEnvironment current() const;

    // Whether the environment was switched. After true the caller signs the user out and
    // shows the sign-in page.
    bool switchTo(AppEnvironment environment);

    // The environment matched by the API URL and the one named differ.
    bool hasInconsistentConfig() const;

    // Trimmed, lower-cased, without trailing "/".
    static QString normalizeUrl(const QString& url);

private:
    PreferenceStore& m_preferences;
    BuildDistribution m_distribution;
};

extern const Provider<EnvironmentSwitcher> environmentSwitcherProvider;
