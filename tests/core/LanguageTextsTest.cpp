/*
 * Checks the language look-ups against a copy of the SQLite database that the build puts into
 * GUI/guilang.dat, extended with fixture rows whose three language columns differ or are null.
 * Each LanguageTexts instance picks a language column by index and reads only while a Batch holds
 * its connection open; Batches nest, and a closed instance answers with empty text. Component
 * captions fail on null so that an ErrorGuard keeps the designed caption, while titles and
 * messages turn null into empty text. The last test scans the project sources for literal keys and
 * message numbers and requires each one to be translated into all three languages.
 */
#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/MessageCache.h"
#include "support/TestStation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace station;

namespace {
QString builtLanguageDatabase() { return test::builtStationFolder() + QStringLiteral("/GUI/guilang.dat"); }

// Runs statements on a database file through a connection of its own.
void execute(const QString& path, const QStringList& statements)
{
    {
        // A named connection keeps the fixture apart from any other connection; the inner block
        // ends the QSqlDatabase handle first, so no handle is still in use when removeDatabase
        // drops the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // A failing ASSERT here returns only from this helper, not from the calling test; the
        // failing statement is printed with the failure.
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// A station whose language database is the shipped one plus a few rows that
// tell the languages apart and hold the awkward values.
struct LanguageStation {
    test::TestStation station;

    LanguageStation()
    {
        QDir().mkpath(station.appFolder() + "/GUI");
        const QString path = station.appFolder() + "/GUI/guilang.dat";
        // The source is the build output, so target guilang_dat must have run first; QFile::copy
        // also fails if the target already exists.
        EXPECT_TRUE(QFile::copy(builtLanguageDatabase(), path)) << "build target guilang_dat first";
        // Owner write is granted so the INSERTs below can change the copy, whatever permissions it
        // came with.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Values go in language order, so each fixtureLang column holds its own language code, and
        // index 0, 1 and 2 read de, en and sv; message 1003 has only an English text, full of
        // semicolon runs.
        execute(path, {
            "INSERT INTO tblComponents VALUES ('fixtureLang', 'de', 'en', 'sv')",
            "INSERT INTO tblComponents VALUES ('fixtureNull', NULL, NULL, NULL)",
            "INSERT INTO tblTitles VALUES ('fixtureLang', 'de', 'en', 'sv')",
            "INSERT INTO tblTitles VALUES ('fixtureNull', NULL, NULL, NULL)",
            "INSERT INTO tblMessages VALUES (1001, 'de', 'en', 'sv')",
            "INSERT INTO tblMessages VALUES (1002, NULL, NULL, NULL)",
            "INSERT INTO tblMessages VALUES (1003, NULL, 'First line;;;second line;;third;;;;end', NULL)",
        });
    }
};
}  // namespace

TEST(LanguageTexts, LanguageIndexSelectsTheColumn)
{
    LanguageStation s;
    // Indexes outside 0 to 2, both 3 and -1, fall back to English.
    const struct {
        int index;
        const char* name;
        const char* value;
    } cases[] = {
        {0, "Deutsch", "de"}, {1, "English", "en"}, {2, "Svenska", "sv"}, {3, "English", "en"}, {-1, "English", "en"},
    };
    for (const auto& c : cases) {
        LanguageTexts texts(s.station.appFolder(), c.index);
        EXPECT_EQ(texts.languageName(), c.name) << c.index;
        // The look-ups need an open connection, which the Batch holds for this pass of the loop
        // only.
        LanguageTexts::Batch batch(texts);
        EXPECT_EQ(texts.ComponentText("fixtureLang"), c.value) << c.index;
        EXPECT_EQ(texts.TitleText("fixtureLang"), c.value) << c.index;
        EXPECT_EQ(texts.MessageText(1001), c.value) << c.index;
    }
}

TEST(LanguageTexts, TripleSemicolonsBreakAMessageIntoLines)
{
    LanguageStation s;
    LanguageTexts texts(s.station.appFolder(), 1);
    LanguageTexts::Batch batch(texts);
    // Each ";;;" becomes CRLF, scanning from the left: ";;;;" gives a break followed by the
    // leftover ";", and a lone ";;" stays as it is.
    EXPECT_EQ(texts.MessageText(1003), "First line\r\nsecond line;;third\r\n;end");
}

TEST(LanguageTexts, NullValueFailsTheCaptionSoTheGuardKeepsTheDesign)
{
    LanguageStation s;
    LanguageTexts texts(s.station.appFolder(), 1);
    LanguageTexts::Batch batch(texts);
    try {
        // A null component value throws StationError with InvalidUseOfNull instead of returning
        // text.
        texts.ComponentText("fixtureNull");
        ADD_FAILURE() << "a null caption must fail";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), StationError::InvalidUseOfNull);
    }
    QString caption = "Designed";
    ErrorGuard guard(s.station.context().logger, "MainForm InitFormControls");
    // step runs the lambda, catches the error and logs it, so the assignment never happens and
    // caption keeps its designed value.
    guard.step([&] { caption = texts.ComponentText("fixtureNull"); });
    EXPECT_EQ(caption, "Designed");
    // The number field starts with a space, and the source follows the description with nothing
    // between them.
    EXPECT_TRUE(s.station.readFile("Logs/Error.log").contains(" 94 Invalid use of NullMainForm InitFormControls"));
    // Titles and messages never fail: null is an empty text.
    EXPECT_EQ(texts.TitleText("fixtureNull"), "");
    EXPECT_EQ(texts.MessageText(1002), "");
}

TEST(LanguageTexts, MissingRowGivesAnEmptyText)
{
    LanguageStation s;
    LanguageTexts texts(s.station.appFolder(), 0);
    LanguageTexts::Batch batch(texts);
    EXPECT_EQ(texts.ComponentText("cmdNoSuchButton"), "");
    EXPECT_EQ(texts.TitleText("lblNoSuchLabel"), "");
    EXPECT_EQ(texts.MessageText(9999), "");
    // The key is a value, never part of the statement.
    EXPECT_EQ(texts.ComponentText("x' OR '1'='1"), "");
    // Quotes and a LIKE wildcard are bound as the key value, so they match no row and yield empty
    // text.
    EXPECT_EQ(texts.TitleText("x' OR ComponentName LIKE '%"), "");
}

TEST(LanguageTexts, MissingDatabaseLeavesEveryTextEmptyAndCreatesNothing)
{
    test::TestStation station;
    // Writing this file creates the GUI folder, so only the database itself is absent.
    station.writeFile("GUI/vezedov.ttf", "font");  // the folder is there, the database is not
    StationContext& ctx = station.context();
    // With the database missing, setUpTexts logs that fact and leaves every cached message empty,
    // checked from 0 to one past Count.
    ctx.setUpTexts(1);
    LanguageTexts& texts = *ctx.texts;
    for (int n = 0; n <= MessageCache::Count + 1; ++n)
        EXPECT_EQ(ctx.messages.text(n), "") << n;
    EXPECT_TRUE(station.readFile("Logs/Error.log").contains("Language database not available"));

    LanguageTexts::Batch batch(texts);
    // Even inside a Batch the instance stays closed when there is no file to open.
    EXPECT_FALSE(texts.isOpen());
    QString caption = "Designed";
    ErrorGuard guard(ctx.logger, "MainForm InitFormControls");
    // step returns false when the wrapped call threw, and the caption keeps its designed text.
    EXPECT_FALSE(guard.step([&] { caption = texts.ComponentText("MainTabs_0"); }));
    EXPECT_EQ(caption, "Designed");
    EXPECT_EQ(texts.TitleText("ListView1.Item(1)"), "");
    EXPECT_EQ(texts.MessageText(70), "");
    // Trying to open must not create an empty database file at the expected path.
    EXPECT_FALSE(QFile::exists(texts.databasePath()));
}

TEST(LanguageTexts, BatchesNestAndConnectionsStaySeparate)
{
    LanguageStation s;
    LanguageTexts first(s.station.appFolder(), 0);
    LanguageTexts second(s.station.appFolder(), 2);
    {
        // An inner Batch on the same instance must not close the connection when it ends; only the
        // outermost one does, as the checks after each block show.
        LanguageTexts::Batch outer(first);
        {
            LanguageTexts::Batch inner(first);
            EXPECT_TRUE(first.isOpen());
        }
        EXPECT_TRUE(first.isOpen());
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(first.MessageText(1001), "de");
        // second has no Batch of its own, so it answers with empty text although first is open on
        // the same file.
        EXPECT_EQ(second.MessageText(1001), "");  // closed: no text
    }
    EXPECT_FALSE(first.isOpen());
}

TEST(MessageCache, HoldsMessagesOneToSixtySevenOfTheShippedDatabase)
{
    // Reads the built database in Svenska; fill opens and closes a connection itself, so texts is
    // closed again afterwards.
    LanguageTexts texts(test::builtStationFolder(), 2);
    MessageCache cache;
    ASSERT_TRUE(cache.fill(texts));
    EXPECT_FALSE(texts.isOpen());
    // Numbers 0 and Count + 1 lie outside the cache and give empty text.
    EXPECT_EQ(cache.text(0), "");
    EXPECT_EQ(cache.text(MessageCache::Count + 1), "");
    LanguageTexts::Batch batch(texts);
    for (int n = 1; n <= MessageCache::Count; ++n) {
        EXPECT_FALSE(cache.text(n).isEmpty()) << n;
        // Cached texts are stored after the ";;;" conversion, so each one equals the direct
        // look-up.
        EXPECT_FALSE(cache.text(n).contains(";;;")) << n;
        EXPECT_EQ(cache.text(n), texts.MessageText(n)) << n;
    }
}

namespace {
// Literal text keys and message numbers handed to the look-ups in source text.
struct UsedTexts {
    // Sets drop duplicates, so a key asked for in many places is checked once.
    QSet<QString> components, titles;
    QSet<int> messages;
};

void collectUsedTexts(const QString& source, UsedTexts& used)
{
    // Matches a ComponentText or TitleText call whose first argument is a string literal, bare,
    // wrapped in QStringLiteral or QLatin1String, or with a u prefix; keys passed as variables,
    // and literals holding a quote or a backslash, are not collected.
    static const QRegularExpression keyCall(QStringLiteral(
        R"re(\b(ComponentText|TitleText)\s*\(\s*(?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|u)?"([^"\\]+)")re"));
    // Message numbers come from MessageText(n) and messages.text(n) calls whose argument is a bare
    // decimal literal.
    static const QRegularExpression messageCall(
        QStringLiteral(R"re((?:\bMessageText|\bmessages\s*\.\s*text)\s*\(\s*(\d+)\s*\))re"));
    for (auto it = keyCall.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == "ComponentText" ? used.components : used.titles).insert(m.captured(2));
    }
    for (auto it = messageCall.globalMatch(source); it.hasNext();)
        used.messages.insert(it.next().captured(1).toInt());
}

// Every row of a table must carry a text in all three languages.
QStringList rowsLackingALanguage(QSqlDatabase& db, const QString& table, const QString& keyColumn,
                                 const QStringList& keys)
{
    QStringList lacking;
    QSqlQuery q(db);
    // COALESCE turns null into empty text so a null column counts as missing; table and column
    // names are formatted in, while the key is bound.
    q.prepare(QStringLiteral("SELECT COALESCE(DeutschValue, ''), COALESCE(EnglishValue, ''), "
                             "COALESCE(SvenskaValue, '') FROM %1 WHERE %2 = ?")
                  .arg(table, keyColumn));
    for (const QString& key : keys) {
        q.bindValue(0, key);
        // A failing query, a missing row or any empty language column adds "table: key" to the
        // list.
        if (!q.exec() || !q.next() || q.value(0).toString().isEmpty() || q.value(1).toString().isEmpty()
            || q.value(2).toString().isEmpty())
            lacking << table + ": " + key;
    }
    return lacking;
}
}  // namespace

TEST(LanguageDatabase, EveryTextTheCodeAsksForExistsInAllThreeLanguages)
{
    // The scanner itself must see the forms the code uses.
    UsedTexts sample;
    // The sample covers each literal form, a variable key that must be ignored and both message
    // call forms.
    collectUsedTexts(R"src(t.ComponentText(QStringLiteral("cmdA")); t->TitleText("lblB"); x.ComponentText(u"cmdC"_s);
                        ctx.messages.text(57); texts.MessageText(70); t.ComponentText(key);)src", sample);
    EXPECT_EQ(sample.components, (QSet<QString>{"cmdA", "cmdC"}));
    EXPECT_EQ(sample.titles, (QSet<QString>{"lblB"}));
    EXPECT_EQ(sample.messages, (QSet<int>{57, 70}));

    UsedTexts used;
    // Scans every .cpp and .h file below src and app, including subfolders.
    for (const char* folder : {"src", "app"}) {
        QDirIterator it(test::sourceFolder() + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            collectUsedTexts(QString::fromUtf8(file.readAll()), used);
        }
    }
    // Keys the main window composes at run time.
    for (const char* key : {"MainTabs_0", "MainTabs_1", "MainTabs_2"})
        used.components.insert(key);
    // Every message has its text, whether it is shown from the cache or read directly.
    for (int n = 1; n <= 70; ++n)
        used.messages.insert(n);

    ASSERT_TRUE(QFile::exists(builtLanguageDatabase()));
    QStringList lacking;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shipped"));
        db.setDatabaseName(builtLanguageDatabase());
        // Opened read-only so the check cannot change the shipped file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open());
        lacking << rowsLackingALanguage(db, "tblComponents", "ComponentName", used.components.values());
        lacking << rowsLackingALanguage(db, "tblTitles", "ComponentName", used.titles.values());
        QStringList ids;
        for (int n : used.messages)
            ids << QString::number(n);
        lacking << rowsLackingALanguage(db, "tblMessages", "ID", ids);
        // No shipped row may be half translated either.
        for (const char* table : {"tblComponents", "tblTitles", "tblMessages"}) {
            QSqlQuery q(db);
            // This also reports rows that no code asks for, naming each by its first column.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE COALESCE(DeutschValue, '') = '' "
                                              "OR COALESCE(EnglishValue, '') = '' OR COALESCE(SvenskaValue, '') = ''")
                                   .arg(table)));
            while (q.next())
                lacking << QString(table) + ": " + q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shipped"));
    // All gaps are printed together, so one run shows every missing translation.
    EXPECT_TRUE(lacking.isEmpty()) << lacking.join(", ").toStdString();
}
