/*
 * Looks up captions, titles and messages in a read-only SQLite file through a Qt connection
 * registered per instance under its own name. The constructor only registers the connection; open
 * and close, or a Batch, bracket the look-ups. Each public text method goes through lookUp, which
 * reports found, no row or failed, and maps these outcomes to empty text or a StationError.
 */
#include "core/LanguageTexts.h"

#include "core/StationError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace station {

namespace {
QString uniqueConnectionName()
{
    // Atomic, so instances built on different threads still get distinct names such as "guilang-1"
    // and "guilang-2".
    static std::atomic<int> counter{0};
    return QStringLiteral("guilang-%1").arg(++counter);
}
}  // namespace

LanguageTexts::LanguageTexts(QString appFolder, int languageIndex)
    : appFolder_(std::move(appFolder)), languageIndex_(languageIndex), connectionName_(uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(databasePath());
    // Without the create flag SQLite refuses a missing file instead of
    // leaving an empty database where the delivered one belongs.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
}

LanguageTexts::~LanguageTexts()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QString LanguageTexts::languageName(int languageIndex)
{
    switch (languageIndex) {
    case 0:
        return QStringLiteral("Deutsch");
    case 2:
        return QStringLiteral("Svenska");
    default:
        return QStringLiteral("English");
    }
}

QString LanguageTexts::databasePath() const { return appFolder_ + QStringLiteral("/GUI/guilang.dat"); }

bool LanguageTexts::open()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // Opens only when closed; a failed open returns false, and look-ups then report the database
    // as not open.
    return db.isOpen() || db.open();
}

void LanguageTexts::close()
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isOpen())
        db.close();
}

bool LanguageTexts::isOpen() const { return QSqlDatabase::database(connectionName_, false).isOpen(); }

LanguageTexts::Lookup LanguageTexts::lookUp(const QString& table, const QString& keyColumn, const QVariant& key) const
{
    // outcome starts as Failed, so every early return below reports a failure.
    Lookup result;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen()) {
        result.error = QStringLiteral("Language database is not open: ") + databasePath();
        return result;
    }
    // Only the column comes from outside the statement text, and it is one
    // of three fixed names; the key is always bound.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // With English, table tblMessages and column ID this prepares "SELECT EnglishValue FROM
    // tblMessages WHERE ID = ?".
    if (!query.prepare(QStringLiteral("SELECT %1Value FROM %2 WHERE %3 = ?").arg(languageName(), table, keyColumn))) {
        result.error = query.lastError().text();
        return result;
    }
    query.addBindValue(key);
    if (!query.exec()) {
        result.error = query.lastError().text();
        return result;
    }
    if (!query.next()) {
        // No next row and no error means the key is absent; an error while stepping counts as a
        // failure.
        result.outcome = query.lastError().isValid() ? Lookup::Failed : Lookup::NoRow;
        result.error = query.lastError().text();
        return result;
    }
    result.outcome = Lookup::Found;
    result.value = query.value(0);
    return result;
}

QString LanguageTexts::ComponentText(const QString& name)
{
    const Lookup found = lookUp(QStringLiteral("tblComponents"), QStringLiteral("ComponentName"), name);
    switch (found.outcome) {
    case Lookup::NoRow:
        return QString();
    case Lookup::Failed:
        throw StationError(StationError::DatabaseError, found.error);
    case Lookup::Found:
        break;
    }
    // A row whose value is null throws instead of giving an empty caption.
    if (found.value.isNull())
        throw StationError(StationError::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return found.value.toString();
}

QString LanguageTexts::TitleText(const QString& name)
{
    const Lookup found = lookUp(QStringLiteral("tblTitles"), QStringLiteral("ComponentName"), name);
    return found.outcome == Lookup::Found ? found.value.toString() : QString();
}

QString LanguageTexts::MessageText(int id)
{
    const Lookup found = lookUp(QStringLiteral("tblMessages"), QStringLiteral("ID"), id);
    if (found.outcome != Lookup::Found)
        return QString();
    // For example "Saved.;;;Close?" becomes "Saved." and "Close?" on two lines.
    return found.value.toString().replace(QStringLiteral(";;;"), QStringLiteral("\r\n"));
}

}  // namespace station
