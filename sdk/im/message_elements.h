/*
 * Holds the content of a message as plain value structs, one for each kind of content. They
 * validate nothing: fields start empty or zero, and whoever fills a struct answers for its values.
 * Equality compares field by field, so two elements match only when all their fields do.
 */
#pragma once

#include "im/group_records.h"
#include "im/im_enums.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace im {

// A forward declaration is enough here because MergerElem only names the type inside a QList; code
// that copies, compares or destroys a MergerElem needs the full definition.
struct MessageRecord;

struct TextElem {
    QString text;

    friend bool operator==(const TextElem&, const TextElem&) = default;
};

struct CustomElem {
    QString data;
    QString desc;
    QString extension;

    friend bool operator==(const CustomElem&, const CustomElem&) = default;
};

struct ImageVariant {
    ImageVariantType type = ImageVariantType::Original;
    QString url;
    int width = 0;
    int height = 0;
    qint64 sizeBytes = 0;

    friend bool operator==(const ImageVariant&, const ImageVariant&) = default;
};

// Variants are ordered thumbnail, large, original.
struct ImageElem {
    QList<ImageVariant> variants;

    friend bool operator==(const ImageElem&, const ImageElem&) = default;
};

struct SoundElem {
    QString url;
    int durationSeconds = 0;
    qint64 sizeBytes = 0;

    friend bool operator==(const SoundElem&, const SoundElem&) = default;
};

struct VideoElem {
    QString url;
    int durationSeconds = 0;
    QString snapshotUrl;
    qint64 sizeBytes = 0;

    friend bool operator==(const VideoElem&, const VideoElem&) = default;
};

struct FileElem {
    QString url;
    QString fileName;
    qint64 sizeBytes = 0;

    friend bool operator==(const FileElem&, const FileElem&) = default;
};

struct LocationElem {
    QString description;
    // Longitude comes before latitude, so a positional initialiser must follow that order.
    // Equality on both is exact, with no tolerance for rounding.
    double longitude = 0;
    double latitude = 0;

    friend bool operator==(const LocationElem&, const LocationElem&) = default;
};

struct FaceElem {
    int index = 0;
    QString data;

    friend bool operator==(const FaceElem&, const FaceElem&) = default;
};

struct GroupTipsElem {
    GroupTipsType type = GroupTipsType::Joined;
    QString groupID;
    GroupMember opMember;
    QList<GroupMember> memberList;
    QList<GroupChangeInfo> groupChangeInfoList;

    friend bool operator==(const GroupTipsElem&, const GroupTipsElem&) = default;
};

// The inner records travel only on the record the creation returns and on the record a send
// gives back; every record from the service carries `mergeRef` instead, for a download.
struct MergerElem {
    QString title;
    QStringList abstractList;
    QString compatibleText;
    QList<MessageRecord> messageList;
    QString mergeRef;

    // Declared but not defaulted, unlike the other elements: comparing messageList needs the
    // complete MessageRecord, which this header does not have.
    friend bool operator==(const MergerElem&, const MergerElem&);
};

} // namespace im
