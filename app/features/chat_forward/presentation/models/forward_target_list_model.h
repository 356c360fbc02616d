#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The conversations the forward page offers, in the conversation list's order, narrowed by the
// search text (lower case, contained in the lower-cased title). A change of the search or of the
// conversations removes and inserts rows in runs (moves where the list's order changed) and
// announces changed titles, avatars and ticks in place; it never resets the view.
class ForwardTargetListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The forward page's state makes its list.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ConversationIdRole = Qt::UserRole + 1,
        TitleRole,
        AvatarUrlRole,
        SelectedRole,
    };

    struct Entry {
        QString conversationId;
        QString title;
        QString avatarUrl;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit ForwardTargetListModel(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_visible.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every conversation, in list order.
    void setEntries(QList<Entry> entries);
    void setSearch(const QString& search);
    void setSelected(const QSet<QString>& conversationIds);

    QString conversationIdAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    bool matches(const Entry& entry) const;
    void applyVisible(const QList<int>& wanted);

    QList<Entry> m_entries;
    QList<QString> m_lowerTitles;
    QHash<QString, int> m_indexById;
    // The rows shown, as indexes into m_entries.
    QList<int> m_visible;
    QString m_search;
    QSet<QString> m_selected;
};
