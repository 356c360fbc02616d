/*
 * Holds the state of one file upload as a value that Qt's meta-object system can read. There are
 * no setters: copyWith() returns a changed copy, and the holder must put it in place of the old
 * one for the change to be seen.
 */
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pending_file_upload_status {
// Gives the namespace a meta-object, which Q_ENUM_NS needs to register the enum outside a class.
Q_NAMESPACE
enum class PendingFileUploadStatus { uploading, failed };
Q_ENUM_NS(PendingFileUploadStatus)
} // namespace pending_file_upload_status

using PendingFileUploadStatus = pending_file_upload_status::PendingFileUploadStatus;

// A local file being sent, or whose sending failed. Only progress, status and error key ever
// change.
class PendingFileUpload {
    // A gadget has properties but, unlike a QObject, can be copied. It has no signals either, so
    // the properties are CONSTANT and progress is shown by replacing the value.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(qint64 sizeBytes READ sizeBytes CONSTANT)
    Q_PROPERTY(double progress READ progress CONSTANT)
    Q_PROPERTY(PendingFileUploadStatus status READ status CONSTANT)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty CONSTANT)
    Q_PROPERTY(QString localPath READ localPathOrEmpty CONSTANT)

public:
    // Gives an empty upload with no id, so containers and QVariant can make one.
    PendingFileUpload() = default;
    PendingFileUpload(QString id, QString fileName, qint64 sizeBytes,
                      std::optional<QString> localPath);

    // The reference points into this object, so don't keep one taken from a temporary such as a
    // copyWith() result.
    const QString& id() const { return m_id; }
    const QString& fileName() const { return m_fileName; }
    qint64 sizeBytes() const { return m_sizeBytes; }
    double progress() const { return m_progress; }
    PendingFileUploadStatus status() const { return m_status; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    const std::optional<QString>& localPath() const { return m_localPath; }
    // Feeds the errorKey property, where no error and an empty key look the same; C++ code can
    // tell them apart with errorKey().
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }
    QString localPathOrEmpty() const { return m_localPath.value_or(QString()); }

    // An absent value keeps the field.
    PendingFileUpload copyWith(std::optional<double> progress,
                               std::optional<PendingFileUploadStatus> status = std::nullopt,
                               std::optional<QString> errorKey = std::nullopt) const;

    // Progress is compared too, so two stages of the same upload are unequal; match by id to find
    // one.
    friend bool operator==(const PendingFileUpload&, const PendingFileUpload&) = default;

private:
    QString m_id;
    QString m_fileName;
    qint64 m_sizeBytes = 0;
    // Stored as given; no range is enforced here.
    double m_progress = 0;
    PendingFileUploadStatus m_status = PendingFileUploadStatus::uploading;
    std::optional<QString> m_errorKey;
    std::optional<QString> m_localPath;
};
