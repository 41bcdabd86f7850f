/*
 * Runs the built zevirev program in its own station folder and checks how it turns GDT request
 * files dropped into gdt/in into worklist appointments. gdt() builds well-formed records that
 * single cases then spoil. Import copies the program and its database, starts the program from the
 * gdt folder, writes rows directly over SQLite and polls until in is empty. The tests check where
 * each file ends up (done or failed), each failure's log line, the rows in the database, a second
 * start, SIGTERM, and a file still being written.
 */
#include "core/ProcessUtils.h"
#include "database/WorklistDatabase.h"
#include "support/TestStation.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using namespace station;

namespace {
using Field = std::pair<const char*, QByteArray>;

// A GDT record with correct line lengths and record length (8100), unless
// the case spoils them afterwards.
QByteArray gdt(const std::vector<Field>& fields)
{
    auto line = [](const QByteArray& field, const QByteArray& content) {
        // Each line is a 3-digit length, the 4-digit field, the content and CR LF, and the length
        // counts all of them, so it is content plus 9; for example, 3000 with P-L gives 012 and a
        // 12-byte line.
        return QByteArray::number(content.size() + 9).rightJustified(3, '0') + field + content + "\r\n";
    };
    QByteArray body;
    for (const auto& [field, content] : fields)
        body += line(field, content);
    const QByteArray head = line("8000", "6302");
    // The 8100 line is counted with a five-digit placeholder, which has the same length as the
    // real value.
    const qsizetype total = head.size() + body.size() + line("8100", "00000").size();
    return head + line("8100", QByteArray::number(total).rightJustified(5, '0')) + body;
}

// The import program in a station folder of its own, as the station starts it.
class Import {
public:
    explicit Import(test::TestStation& station) : station_(station)
    {
        QDir().mkpath(station.appFolder() + "/gdt/in");
        exe_ = station.appFolder() + "/gdt/zevirev";
        QFile::copy(test::builtStationFolder() + "/gdt/zevirev", exe_);
        QFile::copy(test::builtStationFolder() + "/gdt/worklist.dat", database());
        // Owner read and write permission lets insert() and the program write to the copied
        // database.
        QFile::setPermissions(database(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ~Import()
    {
        // Any program still running is killed, so it does not outlive the test's station folder.
        for (QProcess* p : {&process_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }
    QString database() const { return station_.appFolder() + "/gdt/worklist.dat"; }
    QString folder(const QString& name) const { return station_.appFolder() + "/gdt/" + name; }
    void start(QProcess& p)
    {
        // The working folder is gdt, which holds the in, done and failed folders that folder()
        // names.
        p.setWorkingDirectory(station_.appFolder() + "/gdt");
        p.start(exe_, {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    QProcess& process() { return process_; }
    QProcess& second() { return second_; }

    void insert(const QString& sql)
    {
        {
            // A named connection in its own scope: the QSqlDatabase handle must be gone before
            // removeDatabase, or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
            db.setDatabaseName(database());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("writer");
    }
    bool waitUntilInIsEmpty(int ms) const
    {
        QElapsedTimer t;
        t.start();
        // Checks every 100 ms until the in folder has no files or ms milliseconds have passed.
        while (t.elapsed() < ms) {
            if (QDir(folder("in")).entryList(QDir::Files).isEmpty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    QList<WorklistDatabase::Appointment> appointments() const
    {
        QList<WorklistDatabase::Appointment> rows;
        WorklistDatabase(database()).appointments(rows);
        return rows;
    }

private:
    test::TestStation& station_;
    QString exe_;
    QProcess process_;
    QProcess second_;
};

const WorklistDatabase::Appointment* findPatient(const QList<WorklistDatabase::Appointment>& rows, const QString& id)
{
    for (const auto& r : rows)
        if (r.PATID == id)
            return &r;
    return nullptr;
}
}  // namespace

TEST(LocalWorklistImport, ListsWellFormedRequestsAndSetsEveryOtherFileAside)
{
    test::TestStation station;
    Import import(station);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    import.insert("INSERT INTO Termin (TerminZeit, PATID, LastName, FirstName, Birthdate, Sex) VALUES ('" + yesterday
                  + " 09:00:00', 'OLD', 'Past', 'Day', '1950-01-01', 'M')");
    import.insert("INSERT INTO Termin (TerminZeit, PATID, LastName, FirstName, Birthdate, Sex) VALUES ('" + today
                  + " 00:00:01', 'EARLY', 'Early', 'Bird', '1950-01-01', 'F')");

    // This record has no 9206 field; the expected names show it read as code page 437.
    const QByteArray cp437 = gdt({{"3000", "P-437"}, {"3101", "M\x81ller-L\x81" "dersen"}, {"3102", "J\x94rg \x9A\xE1"},
                                  {"3103", "01021960"}, {"3110", "1"}, {"8310", "A-100"}, {"8402", "Hand"},
                                  {"8411", "Hand re. 2 Eb."}, {"6200", QDate::currentDate().toString("ddMMyyyy").toLatin1()},
                                  {"6201", "143000"}});
    struct Case {
        const char* file;
        QByteArray content;
        bool accepted;
        const char* logged;  // part of the failure's log line
    };
    // cp437 is sent twice, so a repeated request must give one row. long-line claims 014 for a
    // 12-byte line. cut-off drops the last 22 bytes, the whole 3102 line (13 + 9), so the 8100
    // total no longer matches. master-data changes the record type to 6301.
    const std::vector<Case> cases = {
        {"cp437.gdt", cp437, true, ""},
        {"cp437-again.gdt", cp437, true, ""},
        {"latin9.gdt", gdt({{"9206", "3"}, {"3000", "P-885915"}, {"3101", "\xA6" "ebestov\xE1"}, {"3102", "Zo\xEB"},
                            {"3103", "29021964"}, {"3110", "2"}, {"6227", "Thorax \xA4"}}),
         true, ""},
        {"sevenbit.gdt", gdt({{"9206", "1"}, {"3000", "P-7"}, {"3101", "Gr}n"}, {"3102", "B{rbel"}, {"3110", "2"}}), true, ""},
        {"only-id-and-name.gdt", gdt({{"3000", "P-MIN"}, {"3101", "Nurname"}}), true, ""},
        {"no-patient-number.gdt", gdt({{"3101", "Ohne"}, {"3102", "Nummer"}}), false, "no patient number"},
        {"no-last-name.gdt", gdt({{"3000", "P-X"}, {"3102", "Vorname"}}), false, "no last name"},
        {"bad-birth-date.gdt", gdt({{"3000", "P-B"}, {"3101", "Datum"}, {"3103", "31021960"}}), false, "not a date"},
        {"master-data.gdt", gdt({{"3000", "P-6301"}, {"3101", "Stamm"}}).replace("6302", "6301"), false,
         "record type 6301"},
        {"long-line.gdt", gdt({{"3000", "P-L"}, {"3101", "Laenge"}}).replace("0123000P-L", "0143000P-L"), false,
         "line length 14"},
        {"lf-only.gdt", gdt({{"3000", "P-LF"}, {"3101", "Zeilen"}}).replace("\r\n", "\n"), false, "line 1"},
        {"cut-off.gdt", gdt({{"3000", "P-C"}, {"3101", "Kurz"}, {"3102", "Abgeschnitten"}}).chopped(22), false,
         "record length"},
        {"unknown-charset.gdt", gdt({{"9206", "7"}, {"3000", "P-U"}, {"3101", "Satz"}}), false, "character set"},
        {"picture.gdt", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, "line 1"},
        {"empty.gdt", QByteArray(), false, "no record"},
    };
    for (const Case& c : cases)
        station.writeFile("gdt/in/" + QString::fromLatin1(c.file), c.content);

    import.start(import.process());
    // An empty in folder means every file has been moved to done or failed.
    ASSERT_TRUE(import.waitUntilInIsEmpty(15000));

    const QString log = QString::fromUtf8(station.readFile("Logs/Error.log"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(QFile::exists(import.folder("done/") + c.file), c.accepted);
        EXPECT_EQ(QFile::exists(import.folder("failed/") + c.file), !c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.contains(QString("GDT file failed: %1: ").arg(c.file)) && log.contains(c.logged))
                << log.toStdString();
        }
    }

    const auto rows = import.appointments();
    // 5 rows: EARLY, P-437 once for two files, P-885915, P-7 and P-MIN.
    ASSERT_EQ(rows.size(), 5);  // the repeated request once, yesterday's gone
    EXPECT_EQ(findPatient(rows, "OLD"), nullptr);
    EXPECT_EQ(rows.first().PATID, "EARLY");
    const auto* mueller = findPatient(rows, "P-437");
    ASSERT_NE(mueller, nullptr);
    EXPECT_EQ(mueller->LastName, "Müller-Lüdersen");
    EXPECT_EQ(mueller->FirstName, "Jörg Üß");
    // Birth dates are ddMMyyyy, so 01021960 becomes 1960-02-01; sex 1 is stored as M and 2 as F.
    EXPECT_EQ(mueller->Birthdate, "1960-02-01");
    EXPECT_EQ(mueller->Sex, "M");
    // 6200 set to today and 6201 set to 143000 give 14:30 today; latin9, which has no date, still
    // lands on today.
    EXPECT_EQ(mueller->TerminZeit, QDateTime(QDate::currentDate(), QTime(14, 30)));
    EXPECT_EQ(mueller->AccessionNumber.value_or("-"), "A-100");
    EXPECT_EQ(mueller->TerminBodypart.value_or("-"), "Hand");
    EXPECT_EQ(mueller->StudyDescription.value_or("-"), "Hand re. 2 Eb.");
    const auto* latin9 = findPatient(rows, "P-885915");
    ASSERT_NE(latin9, nullptr);
    EXPECT_EQ(latin9->LastName, "Šebestová");
    EXPECT_EQ(latin9->FirstName, "Zoë");
    EXPECT_EQ(latin9->Sex, "F");
    EXPECT_EQ(latin9->StudyDescription.value_or("-"), "Thorax €");
    EXPECT_FALSE(latin9->AccessionNumber.has_value());
    EXPECT_EQ(latin9->TerminZeit.date(), QDate::currentDate());
    const auto* sevenBit = findPatient(rows, "P-7");
    ASSERT_NE(sevenBit, nullptr);
    // With 9206 set to 1, the brackets are expected to come out as ü and ä.
    EXPECT_EQ(sevenBit->LastName + "," + sevenBit->FirstName, "Grün,Bärbel");
    const auto* minimal = findPatient(rows, "P-MIN");
    ASSERT_NE(minimal, nullptr);
    // A missing first name, birth date and sex are stored as empty strings.
    EXPECT_EQ(minimal->FirstName + "|" + minimal->Birthdate + "|" + minimal->Sex, "||");

    // A second start finds the folder taken and leaves at once; SIGTERM ends the first cleanly.
    import.start(import.second());
    // The second instance exits with 0 while the first keeps running.
    ASSERT_TRUE(import.second().waitForFinished(5000));
    EXPECT_EQ(import.second().exitCode(), 0);
    EXPECT_EQ(import.process().state(), QProcess::Running);
    import.process().terminate();
    ASSERT_TRUE(import.process().waitForFinished(5000));
    EXPECT_EQ(import.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(import.process().exitCode(), 0);
}

TEST(LocalWorklistImport, TakesAFileOnlyOnceItsWriterHasClosedIt)
{
    test::TestStation station;
    Import import(station);
    import.start(import.process());
    const QByteArray request = gdt({{"3000", "P-SLOW"}, {"3101", "Langsam"}, {"3102", "Schreiber"}});
    QFile file(import.folder("in/slow.gdt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 30 bytes, the head line and part of the next, are written while the file
    // stays open.
    file.write(request.left(30));
    file.flush();
    QThread::msleep(3500);  // several polls while the writer pauses
    EXPECT_TRUE(file.exists());
    // While the writer holds the file, it stays in in and no row appears.
    EXPECT_TRUE(import.appointments().isEmpty());
    file.write(request.mid(30));
    file.close();
    // Once the file is closed, it is imported and moved to done.
    ASSERT_TRUE(import.waitUntilInIsEmpty(15000));
    EXPECT_TRUE(QFile::exists(import.folder("done/slow.gdt")));
    const auto rows = import.appointments();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].LastName, "Langsam");
}
