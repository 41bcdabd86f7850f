// Builds a SQLite database file at build time from reviewed text sources:
//   sqlite-build <output.db> <schema.sql> [<table>=<rows.tsv> ...]
// A rows file is tab-separated with a header line naming the columns. In a
// field, "\N" alone is NULL and "\t", "\n", "\\" are a tab, a line break and a
// backslash. The database is written under a temporary name and renamed, so a
// failed build never leaves half a database.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {
// A backslash makes the next character literal, except "t" and "n": "a\tb" becomes a, tab, b; "\\"
// becomes one backslash; "\x" becomes "x"; a lone backslash at the end is kept.
QString unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field[++i];
            out += n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('n') ? QChar('\n') : n;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns 1, so each caller can hand the result on as the exit status.
int fail(const QString& message)
{
    std::fprintf(stderr, "sqlite-build: %s\n", qPrintable(message));
    return 1;
}

// Splits a schema into statements at semicolons that end a line, keeping
// trigger bodies (BEGIN ... END;) whole.
QStringList statements(const QString& sql)
{
    QStringList result;
    QString current;
    int depth = 0;
    for (const QString& raw : sql.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank lines and lines starting with "--" are dropped before joining; a "--" comment
        // after code on the same line stays in the statement.
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += raw + QLatin1Char('\n');
        const QString upper = line.toUpper();
        // For "CREATE TRIGGER t AFTER INSERT ON x BEGIN", depth becomes 1; a following "UPDATE
        // ...;" ends with a semicolon but is kept in the same statement, and "END;" brings depth
        // back to 0 and emits the whole trigger.
        if (upper.endsWith(QLatin1String("BEGIN")))
            ++depth;
        if (line.endsWith(QLatin1Char(';'))) {
            if (depth > 0 && upper.startsWith(QLatin1String("END")))
                --depth;
            if (depth == 0) {
                result << current.trimmed();
                current.clear();
            }
        }
    }
    // A last statement without a closing semicolon is still emitted.
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail(QStringLiteral("usage: sqlite-build <output.db> <schema.sql> [table=rows.tsv ...]"));
    const QString output = args[1];
    const QString partial = output + QStringLiteral(".part");
    // A ".part" file left by an earlier run is removed, so the new build never starts from it.
    QFile::remove(partial);

    QFile schemaFile(args[2]);
    if (!schemaFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + args[2]);
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    int status = 0;
    {
        // The inner scope ends db and q before removeDatabase below; Qt expects no live handle on
        // a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(partial);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery q(db);
        for (const QString& statement : statements(schema)) {
            if (!q.exec(statement)) {
                status = fail(QStringLiteral("%1\n%2").arg(q.lastError().text(), statement));
                break;
            }
        }
        // Every rows file goes into one transaction that is committed only if all of them load.
        db.transaction();
        for (int i = 3; i < args.size() && status == 0; ++i) {
            // The table is the text before the first "=", and the path is everything after it, so
            // a path may itself contain "=".
            const QString table = args[i].section(QLatin1Char('='), 0, 0);
            const QString path = args[i].section(QLatin1Char('='), 1);
            QFile rows(path);
            if (!rows.open(QIODevice::ReadOnly)) {
                status = fail(QStringLiteral("cannot read ") + path);
                break;
            }
            QStringList lines = QString::fromUtf8(rows.readAll()).split(QLatin1Char('\n'));
            if (lines.isEmpty())
                continue;
            // The header line is trimmed, which also strips a CR; table and column names go into
            // the SQL text as given, while values are bound.
            const QStringList columns = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
            QStringList marks;
            for (qsizetype c = 0; c < columns.size(); ++c)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            int lineNo = 1;
            for (QString line : lines) {
                ++lineNo;
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                // Empty lines and lines starting with "#" are skipped.
                if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                    continue;
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (fields.size() != columns.size()) {
                    status = fail(QStringLiteral("%1:%2: %3 fields, %4 columns").arg(path).arg(lineNo).arg(fields.size()).arg(columns.size()));
                    break;
                }
                QSqlQuery ins(db);
                ins.prepare(insert);
                for (const QString& f : fields)
                    ins.addBindValue(f == QLatin1String("\\N") ? QVariant() : QVariant(unescape(f)));
                if (!ins.exec()) {
                    status = fail(QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(ins.lastError().text()));
                    break;
                }
            }
        }
        if (status == 0)
            db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    // After a failure only the ".part" file is deleted, and an existing output stays as it was.
    if (status != 0) {
        QFile::remove(partial);
        return status;
    }
    // QFile::rename does not replace an existing file, so the old output goes first.
    QFile::remove(output);
    if (!QFile::rename(partial, output))
        return fail(QStringLiteral("cannot write ") + output);
    return 0;
}
