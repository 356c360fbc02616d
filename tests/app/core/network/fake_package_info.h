/*
 * Hands back the version and build number given at construction and reports no installer store, so
 * a test knows exactly which values the client under test can send.
 */
#pragma once

#include "core/platform/package_info.h"

// Package information with fixed values.
class FakePackageInfo final : public PackageInfo {
public:
    FakePackageInfo(QString version, QString buildNumber)
        : m_version(std::move(version))
        , m_buildNumber(std::move(buildNumber))
    {}

    QString version() const override { return m_version; }
    QString buildNumber() const override { return m_buildNumber; }
    std::optional<QString> installerStore() const override { return std::nullopt; }

private:
    QString m_version;
    QString m_buildNumber;
};
