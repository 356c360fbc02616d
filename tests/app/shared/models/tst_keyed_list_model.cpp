// The keyed list model follows a new list with the smallest change signals: a changed row
// announces its changed roles, rows that come, go or move are inserted, removed or moved, and
// only a wholesale reorder of a long list resets.
#include "shared/models/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The key says which row an entry is and the text what it shows. Equality compares both, so
// comparing rows also catches an entry with the right key and an old text.
struct Entry {
    QString key;
    QString text;
    bool operator==(const Entry& other) const = default;
};

using Entries = QList<Entry>;

// One entry per character: "ab" gives the keys a and b with "text of a" and "text of b". As the
// text follows from the key, two such lists can differ in which keys they hold and where, but not
// in a row's content.
Entries entries(const QString& keys)
{
    Entries list;
    for (const QChar key : keys) {
        list.append({QString(key), QStringLiteral("text of ") + key});
    }
    return list;
}

// The least a concrete model has to supply: the base class keeps the rows and sends the signals,
// and asks this one for the key, the changed roles and the role of the busy mark.
class EntryModel final : public KeyedListModel<Entry> {
public:
    static constexpr int TextRole = Qt::UserRole + 1;
    static constexpr int BusyRole = Qt::UserRole + 2;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Entry* entry = at(index.row());
        // A row without an entry gives an invalid QVariant, as does an unknown role below.
        if (!entry) {
            return {};
        }
        if (role == TextRole) {
            return entry->text;
        }
        return role == BusyRole ? QVariant(isBusy(*entry)) : QVariant();
    }

protected:
    // Returns a reference into the entry, so it is valid only as long as that entry is.
    const QString& keyOf(const Entry& entry) const override { return entry.key; }
    // Names TextRole without looking at the entries. The busy mark is not part of an entry and is
    // announced through busyRole() instead.
    QList<int> changedRoles(const Entry&, const Entry&) const override { return {TextRole}; }
    int busyRole() const override { return BusyRole; }
};

// The reverse of entries() as far as keys go, so the model's order can be compared with the test's
// own text.
QString keysOf(const EntryModel& model)
{
    QString keys;
    for (const Entry& entry : model.rows()) {
        keys.append(entry.key);
    }
    return keys;
}

} // namespace

class KeyedListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The numbers count signals, not rows: "abcdef" arriving in an empty model is one insert of
    // six rows.
    void followsWithTheSmallestSignals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::newRow("first list: one insert") << ""
                                                << "abcdef" << 1 << 0 << 0;
        QTest::newRow("emptied: one remove") << "abcdef"
                                             << "" << 0 << 1 << 0;
        QTest::newRow("same keys") << "abc"
                                   << "abc" << 0 << 0 << 0;
        QTest::newRow("one went") << "abcde"
                                  << "abde" << 0 << 1 << 0;
        // The rows b to e lie side by side, so one signal covers all four.
        QTest::newRow("a run went") << "abcdef"
                                    << "af" << 0 << 1 << 0;
        // b, d and the pair XY land in three separate places, so four new rows take three inserts.
        QTest::newRow("two runs came") << "ace"
                                       << "abcdeXY" << 3 << 0 << 0;
        // Moving e to the front is enough; the other four keep their order.
        QTest::newRow("last moved first") << "abcde"
                                          << "eabcd" << 0 << 0 << 1;
        // No single move exchanges b and d. Moving d behind a gives "adbc", and moving c before b
        // then gives "adcb".
        QTest::newRow("swap") << "abcd"
                              << "adcb" << 0 << 0 << 2;
        // a, c and e are not neighbours, so they take three removes and leave "bdf". Moving f to
        // the front gives "fbd", and x and y go in at two separate places.
        QTest::newRow("mixed") << "abcdef"
                               << "fxbdy" << 2 << 3 << 1;
        // Keys need not be unique: the second a and b are new rows, not the old ones found again,
        // and come as one run.
        QTest::newRow("a key twice") << "ab"
                                     << "abab" << 1 << 0 << 0;
        QTest::newRow("a key held twice goes once") << "abab"
                                                    << "ab" << 0 << 1 << 0;
    }

    void followsWithTheSmallestSignals()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        EntryModel model;
        // Attached before the first list, so the model's signals and row counts are checked during
        // both calls to follow().
        QAbstractItemModelTester tester(&model);
        model.follow(entries(before));
        // The spies start after the first list is in place and therefore count only the step from
        // before to after.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.follow(entries(after));
        // Keys come first because a mismatch there is easy to read; the next line also compares
        // the texts.
        QCOMPARE(keysOf(model), after);
        QCOMPARE(model.rows(), entries(after));
        QCOMPARE(inserted.size(), inserts);
        QCOMPARE(removed.size(), removes);
        QCOMPARE(moved.size(), moves);
        QCOMPARE(reset.size(), 0);
    }

    void aChangedRowAnnouncesOnlyItself()
    {
        EntryModel model;
        Entries list;
        // A long list with one changed text: the keys and their order stay the same, so the length
        // must not lead to a reset.
        for (int i = 0; i < 10000; ++i) {
            list.append({QString::number(i), QStringLiteral("row %1").arg(i)});
        }
        model.follow(list);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        list[4321].text = QStringLiteral("a remark");
        model.follow(list);
        QCOMPARE(changed.size(), 1);
        // The signal's arguments are the first index, the last index and the roles. Equal first
        // and last rows mean that a single row was announced.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 4321);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 4321);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{EntryModel::TextRole});
        QCOMPARE(model.data(model.index(4321), EntryModel::TextRole).toString(),
                 QStringLiteral("a remark"));
        QCOMPARE(layout.size() + reset.size(), 0);
    }

    void onlyAWholesaleReorderOfALongListResets()
    {
        EntryModel model;
        QAbstractItemModelTester tester(&model);
        Entries list;
        for (int i = 0; i < 2000; ++i) {
            list.append({QString::number(i), QString()});
        }
        model.follow(list);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // After reversing, no two rows keep their relative order, so at most one could stay put
        // and the other 1999 would each need a move.
        std::reverse(list.begin(), list.end());
        model.follow(list);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rows(), list);
    }

    void busyMarksAnnounceTheRowsTheyChange()
    {
        EntryModel model;
        model.follow(entries(QStringLiteral("abc")));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Takes the full set of busy keys, not an addition to the earlier one.
        model.setBusyKeys({QStringLiteral("b")});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), EntryModel::BusyRole).toBool(), true);
        // The same set again changes no row and must stay silent.
        model.setBusyKeys({QStringLiteral("b")});
        QCOMPARE(changed.size(), 1);
        model.setBusyKeys({QStringLiteral("c")});
        // Going from b to c clears row 1 and marks row 2, so two signals join the first one: 1 + 2
        // = 3.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(model.data(model.index(1), EntryModel::BusyRole).toBool(), false);
    }
};

// No window is involved, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "tst_keyed_list_model.moc"
