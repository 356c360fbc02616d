// The SQLite preference store: every kind of value in memory and on disk, strict kinds,
// failed writes, damaged files and rows it cannot read.

#include "support/temp_preference_store.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

enum class Kind { String, Bool, Int, Double, StringList };

using Change = std::function<void(PreferenceStore&)>;

void write(PreferenceStore& store, Kind kind, const QString& key, const QVariant& value) {
    switch (kind) {
    case Kind::String:
        return store.setString(key, value.toString());
    case Kind::Bool:
        return store.setBool(key, value.toBool());
    case Kind::Int:
        return store.setInt(key, value.toLongLong());
    case Kind::Double:
        return store.setDouble(key, value.toDouble());
    case Kind::StringList:
        return store.setStringList(key, value.toStringList());
    }
}

// What `store` holds for `key` when read as `kind`, or an invalid QVariant for nullopt.
QVariant read(const PreferenceStore& store, Kind kind, const QString& key) {
    const auto wrap = [](const auto& value) {
        return value ? QVariant::fromValue(*value) : QVariant();
    };
    switch (kind) {
    case Kind::String:
        return wrap(store.getString(key));
    case Kind::Bool:
        return wrap(store.getBool(key));
    case Kind::Int:
        return wrap(store.getInt(key));
    case Kind::Double:
        return wrap(store.getDouble(key));
    case Kind::StringList:
        return wrap(store.getStringList(key));
    }
    return {};
}

bool sameValue(const QVariant& actual, const QVariant& expected) {
    if (expected.metaType().id() == QMetaType::Double && std::isnan(expected.toDouble())) {
        return actual.metaType().id() == QMetaType::Double && std::isnan(actual.toDouble());
    }
    return actual.metaType() == expected.metaType() && actual == expected;
}

// A second connection to the store's file, as another program would open it.
class OutsideConnection {
public:
    explicit OutsideConnection(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        QVERIFY(db.open());
    }
    ~OutsideConnection() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }

    bool exec(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        query.prepare(statement);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        const bool ok = query.exec();
        if (!ok) {
            qWarning() << query.lastError().text();
        }
        return ok;
    }

    int rowCount() {
        QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM preferences"),
                        QSqlDatabase::database(kName, false));
        return query.next() ? query.value(0).toInt() : -1;
    }

private:
    static inline const QString kName = QStringLiteral("outside");
};

QStringList damagedCopies(const QTemporaryDir& directory) {
    return QDir(directory.path())
        .entryList({QStringLiteral("preferences.sqlite.corrupt-*")}, QDir::Files, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Change)

class TestSqlitePreferenceStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsEveryKindAcrossReopen_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("value");
        constexpr double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("empty text") << Kind::String << QVariant(QString());
        QTest::newRow("text") << Kind::String << QVariant(QStringLiteral("plain"));
        QTest::newRow("Chinese, Russian, emoji")
            << Kind::String << QVariant(QStringLiteral("你好 Привет 👋🏽\n\"'\\"));
        QTest::newRow("true") << Kind::Bool << QVariant(true);
        QTest::newRow("false") << Kind::Bool << QVariant(false);
        QTest::newRow("zero") << Kind::Int << QVariant(qint64(0));
        QTest::newRow("int64 min") << Kind::Int << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("int64 max") << Kind::Int << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("double") << Kind::Double << QVariant(0.1);
        QTest::newRow("tiny double")
            << Kind::Double << QVariant(std::numeric_limits<double>::denorm_min());
        QTest::newRow("infinity") << Kind::Double << QVariant(-infinity);
        QTest::newRow("NaN") << Kind::Double << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("empty list") << Kind::StringList << QVariant(QStringList());
        QTest::newRow("list of an empty text")
            << Kind::StringList << QVariant(QStringList{QString()});
        QTest::newRow("list") << Kind::StringList
                              << QVariant(QStringList{QStringLiteral("zh"),
                                                      QStringLiteral("[\"ru\"]"),
                                                      QStringLiteral("😀")});
    }
    void keepsEveryKindAcrossReopen() {
        QFETCH(Kind, kind);
        QFETCH(QVariant, value);
        TempPreferenceStore store;

        write(store.store(), kind, QStringLiteral("key"), value);
        QVERIFY(sameValue(read(store.store(), kind, QStringLiteral("key")), value));

        store.reopen();
        QVERIFY(sameValue(read(store.store(), kind, QStringLiteral("key")), value));
        QCOMPARE(store->keys(), QStringList{QStringLiteral("key")});
    }

    void readsOtherKindsAsNothing() {
        const QList<Kind> kinds{Kind::String, Kind::Bool, Kind::Int, Kind::Double,
                                Kind::StringList};
        const QList<QVariant> values{QStringLiteral("1"), true, qint64(1), 1.0,
                                     QStringList{QStringLiteral("1")}};
        TempPreferenceStore store;
        for (int i = 0; i < kinds.size(); ++i) {
            write(store.store(), kinds[i], QString::number(i), values[i]);
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int stored = 0; stored < kinds.size(); ++stored) {
                for (int asked = 0; asked < kinds.size(); ++asked) {
                    const QVariant value =
                        read(store.store(), kinds[asked], QString::number(stored));
                    QCOMPARE(value.isValid(), stored == asked);
                }
            }
            store.reopen();
        }
    }

    void replacesAValueOfAnotherKind() {
        TempPreferenceStore store;
        store->setInt(QStringLiteral("app_locale"), 7);
        store->setString(QStringLiteral("app_locale"), QStringLiteral("ru"));

        store.reopen();
        QCOMPARE(store->getInt(QStringLiteral("app_locale")), std::nullopt);
        QCOMPARE(store->getString(QStringLiteral("app_locale")), QStringLiteral("ru"));
    }

    void removesAndListsKeys() {
        TempPreferenceStore store;
        store->setString(QStringLiteral("b"), QStringLiteral("2"));
        store->setBool(QStringLiteral("a"), true);
        store->setDouble(QStringLiteral("c"), 3.0);
        QCOMPARE(store->keys(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        store->remove(QStringLiteral("b"));
        store->remove(QStringLiteral("never stored"));
        QVERIFY(!store->contains(QStringLiteral("b")));
        QVERIFY(store->contains(QStringLiteral("a")));

        store.reopen();
        QCOMPARE(store->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(store->getString(QStringLiteral("b")), std::nullopt);
    }

    void keepsMemoryAsStoredWhenAWriteFails_data() {
        QTest::addColumn<Change>("change");
        const QString key = QStringLiteral("key");
        QTest::newRow("set text") << Change(
            [key](PreferenceStore& s) { s.setString(key, QStringLiteral("new")); });
        QTest::newRow("set bool") << Change([key](PreferenceStore& s) { s.setBool(key, true); });
        QTest::newRow("set int") << Change([key](PreferenceStore& s) { s.setInt(key, 2); });
        QTest::newRow("set double") << Change([key](PreferenceStore& s) { s.setDouble(key, 2.5); });
        QTest::newRow("set list") << Change(
            [key](PreferenceStore& s) { s.setStringList(key, {QStringLiteral("x")}); });
        QTest::newRow("remove") << Change([key](PreferenceStore& s) { s.remove(key); });
    }
    void keepsMemoryAsStoredWhenAWriteFails() {
        QFETCH(Change, change);
        TempPreferenceStore store;
        store->setString(QStringLiteral("key"), QStringLiteral("old"));
        {
            OutsideConnection outside(store.path());
            for (const char* event : {"INSERT", "DELETE"}) {
                QVERIFY(
                    outside.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON preferences "
                                                "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
                                     .arg(QLatin1String(event))));
            }
        }

        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, change(store.store()));
        QCOMPARE(store->getString(QStringLiteral("key")), QStringLiteral("old"));
        QCOMPARE(store->keys(), QStringList{QStringLiteral("key")});

        {
            OutsideConnection outside(store.path());
            QVERIFY(outside.exec(QStringLiteral("DROP TRIGGER refuse_INSERT")));
            QVERIFY(outside.exec(QStringLiteral("DROP TRIGGER refuse_DELETE")));
        }
        store.reopen();
        QCOMPARE(store->getString(QStringLiteral("key")), QStringLiteral("old"));
    }

    void namesTheKeyButNotTheValueInAFailure() {
        TempPreferenceStore store;
        {
            OutsideConnection outside(store.path());
            QVERIFY(outside.exec(QStringLiteral("DROP TABLE preferences")));
        }
        try {
            store->setString(QStringLiteral("auth_user"), QStringLiteral("secret-profile"));
            QFAIL("the write did not fail");
        } catch (const PreferenceStoreError& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.contains(QStringLiteral("auth_user")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("secret-profile")), qPrintable(text));
        }
    }

    void setsADamagedFileAsideAndStartsEmpty_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << QStringLiteral("not a database");
        QTest::newRow("cut in half") << QStringLiteral("cut in half");
        QTest::newRow("scrambled page") << QStringLiteral("scrambled page");
    }
    void setsADamagedFileAsideAndStartsEmpty() {
        QFETCH(QString, damage);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("preferences.sqlite"));
        {
            SqlitePreferenceStore store(path);
            const QString filler(400, QLatin1Char('x'));
            for (int i = 0; i < 2000; ++i) {
                store.setString(QStringLiteral("key %1").arg(i, 4, 10, QLatin1Char('0')), filler);
            }
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("not a database")) {
            QVERIFY(file.resize(0));
            file.write(QByteArray(8192, 'Z'));
        } else if (damage == QLatin1String("cut in half")) {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            file.seek(file.size() / 2);
            file.write(QByteArray(4096 * 3, '\x5a'));
        }
        const QByteArray damagedBytes = (file.seek(0), file.readAll());
        file.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as")));
        auto store = std::make_unique<SqlitePreferenceStore>(path);

        QVERIFY(store->keys().isEmpty());
        const QStringList copies = damagedCopies(directory);
        QCOMPARE(copies.size(), 1);
        QFile copy(directory.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), damagedBytes);

        store->setString(QStringLiteral("app_locale"), QStringLiteral("zh"));
        store = std::make_unique<SqlitePreferenceStore>(path);
        QCOMPARE(store->getString(QStringLiteral("app_locale")), QStringLiteral("zh"));
    }

    void skipsRowsItCannotReadButKeepsThem() {
        TempPreferenceStore store;
        store->setString(QStringLiteral("good"), QStringLiteral("value"));
        {
            OutsideConnection outside(store.path());
            const QString insert = QStringLiteral("INSERT INTO preferences VALUES (?, ?, ?)");
            QVERIFY(outside.exec(insert, {QStringLiteral("int as text"), QStringLiteral("int"),
                                          QStringLiteral("abc")}));
            QVERIFY(outside.exec(insert, {QStringLiteral("bool as 2"), QStringLiteral("bool"), 2}));
            QVERIFY(
                outside.exec(insert, {QStringLiteral("broken list"), QStringLiteral("string_list"),
                                      QStringLiteral("[\"a\",")}));
            QVERIFY(outside.exec(insert, {QStringLiteral("list of numbers"),
                                          QStringLiteral("string_list"), QStringLiteral("[1,2]")}));
            QVERIFY(outside.exec(insert, {QStringLiteral("unknown kind"), QStringLiteral("blob"),
                                          QByteArray("\x01", 1)}));
        }
        for (int unreadable = 0; unreadable < 5; ++unreadable) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("holds no readable")));
        }
        store.reopen();

        QCOMPARE(store->keys(), QStringList{QStringLiteral("good")});
        QCOMPARE(store->getInt(QStringLiteral("int as text")), std::nullopt);
        QCOMPARE(store->getStringList(QStringLiteral("broken list")), std::nullopt);
        {
            OutsideConnection outside(store.path());
            QCOMPARE(outside.rowCount(), 6);
        }
        store->setInt(QStringLiteral("int as text"), 5);
        QCOMPARE(store.reopen().getInt(QStringLiteral("int as text")), 5);
    }

    void failsClearlyWhenTheFileCannotBeOpened() {
        QTemporaryDir directory;
        QFile blocker(directory.filePath(QStringLiteral("not a directory")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QString inside = blocker.fileName() + QStringLiteral("/preferences.sqlite");
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError,
                                 std::make_unique<SqlitePreferenceStore>(inside));
        QVERIFY_THROWS_EXCEPTION(PreferenceStoreError,
                                 std::make_unique<SqlitePreferenceStore>(QString()));
        QVERIFY(damagedCopies(directory).isEmpty());
    }

    void createsTheFileForItsUserAlone() {
        TempPreferenceStore store;
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile(store.path()).permissions() & others, QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestSqlitePreferenceStore)
#include "tst_sqlite_preference_store.moc"
