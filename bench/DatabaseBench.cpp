// Speed of the patient database at the size of a busy station after years of
// work: 100,000 patients and 1,000,000 images. Goals: every search below 50 ms
// (median), registering one image below 2 ms. The lists of everything (a
// search for "*" alone) are measured too; the browser streams them from a
// thread of its own. The clean-up: its counts, its batches, and a run over
// 10,000 images with their files (images per second).
#include "core/StationContext.h"
#include "database/CleanupRun.h"
#include "database/DatabaseValues.h"
#include "database/ImageRecords.h"
#include "database/PatientDatabase.h"
#include "database/PatientRecords.h"
#include "database/StoredImageFiles.h"
#include "database/StoredImageRemoval.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace station;

namespace {
// 100,000 patients with 10 images each give the million image rows that every search runs over;
// patient IDs run from 100000 to 199999.
constexpr int Patients = 100000;
constexpr int ImagesPerPatient = 10;  // two studies of five images

// Last names are stem + middle + ending: 40 × 10 × 15 gives 6000 combinations, with letters such
// as ü, Ö and Å whose folded forms go into the Fold columns through DatabaseValues::fold.
const char* const Stems[] = {"Mü", "Schm", "Ber", "Lind", "Öst", "Åk", "Nils", "Jo", "Ha", "Kl", "Wa", "Fr", "Ba",
                             "Ka", "Pe", "Sv", "Ek", "Bj", "Gu", "Da", "Hö", "Kr", "Ro", "Sa", "Te", "Ul", "Vo",
                             "Zi", "Ne", "Ma", "Lu", "Fi", "Gr", "He", "Ja", "Le", "Mo", "Ri", "St", "Tr"};
// The empty middle joins stem and ending directly, as in "Öst" + "ström".
const char* const Middles[] = {"", "a", "e", "i", "o", "ä", "ö", "an", "er", "in"};
const char* const Endings[] = {"ller", "son", "ström", "berg", "mann", "er", "sen", "qvist", "lund", "gren",
                               "dt", "ke", "ner", "holm", "dahl"};
const char* const FirstNames[] = {"Anna", "Björn", "Märta", "Jürgen", "Åsa", "Sven", "Eva", "Lars", "Jörg", "Ida",
                                  "Karl", "Maria", "Per", "Sofie", "Ulrich", "Greta", "Nils", "Ingrid", "Hans",
                                  "Elin", "Klaus", "Frida", "Otto", "Lena", "Seán", "Zoë", "Luca", "Maja"};

// Shared by every benchmark and built once in main before any of them runs; PatientRecords and
// ImageRecords are given references to panel, study and window, so those live here beside them for
// the whole run.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<StationContext> context;
    std::unique_ptr<PatientDatabase> db;
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    std::unique_ptr<PatientRecords> records;
    std::unique_ptr<ImageRecords> images;
    // 100 patients and 200 study UIDs, cycled through by ImagesOfPatient and ImagesOfStudy so that
    // successive iterations ask for different rows.
    QList<PatientRow> samplePatients;
    QStringList sampleStudies;
    // Shared by RegisterImageData and CountAndInsertImage; it only grows, so every iteration in
    // every repetition builds a UID that has not been used before.
    int registered = 0;
};
// Benchmark functions take only the registered arguments, so they reach the fixture through this
// pointer, which main sets before registering anything.
Fixture* fx = nullptr;

QString lastName(std::mt19937& rng)
{
    // Each of the three parts is picked with rng() modulo the size of its table.
    return QString::fromUtf8(Stems[rng() % std::size(Stems)]) + QString::fromUtf8(Middles[rng() % std::size(Middles)])
           + QString::fromUtf8(Endings[rng() % std::size(Endings)]);
}

// Fills the database in one transaction on a connection of its own.
void populate(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // The fixed seed makes every build produce the same names, dates and accession numbers.
    std::mt19937 rng(4711);
    {
        // A connection under its own name, inside a block so that it and both queries are
        // destroyed before removeDatabase runs below; Qt needs the connection out of use before it
        // is removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("populate"));
        raw.setDatabaseName(path);
        raw.open();
        // Writing without syncing and inside a single transaction keeps building a million rows
        // short; durability does not matter for a throw-away file.
        QSqlQuery(raw).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        raw.transaction();
        QSqlQuery patient(raw), image(raw);
        patient.prepare(QStringLiteral("INSERT INTO Patient (PATID, LastName, FirstName, Birthdate, Sex, LastNameFold, "
                                       "FirstNameFold) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        image.prepare(QStringLiteral("INSERT INTO Images (InstanceUID, FKeyPatID1, StudyUID, AccessionNumber, Bodypart, "
                                     "StudyDate, ImageTime, Archived) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime firstDay(QDate(2019, 1, 1), QTime(7, 0));
        for (int p = 0; p < Patients; ++p) {
            const QString id = QStringLiteral("%1").arg(100000 + p);
            const QString last = lastName(rng);
            const QString first = QString::fromUtf8(FirstNames[rng() % std::size(FirstNames)]);
            // Up to 32,999 days after 1930-01-01, so birthdays reach into early 2020.
            const QDate birth = QDate(1930, 1, 1).addDays(rng() % 33000);
            patient.addBindValue(id);
            patient.addBindValue(last);
            patient.addBindValue(first);
            patient.addBindValue(DatabaseValues::date(birth));
            // &"MFO"[k] with length 1 takes only the k-th letter, so each patient gets M, F or O.
            patient.addBindValue(QString::fromLatin1(&"MFO"[rng() % 3], 1));
            patient.addBindValue(DatabaseValues::fold(last));
            patient.addBindValue(DatabaseValues::fold(first));
            patient.exec();
            // Patients 0, 1000, ..., 99000: 100 samples with IDs 100000, 101000, ..., 199000.
            if (p % 1000 == 0)
                fx->samplePatients << PatientRow{id, last, first, birth, QString()};
            for (int s = 0; s < 2; ++s) {
                // The fixed prefix followed by patient index and study number: patient 42's second
                // study ends in .42.1, and its third image below, with .2 appended, in .42.1.2.
                const QString studyUid = QStringLiteral("1.2.826.0.1.3680043.9.7.%1.%2").arg(p).arg(s);
                // A day among the first 2190 days from 2019-01-01 07:00, plus under 36,000
                // seconds: studies fall between 2019-01-01 and late December 2024, from 07:00 to
                // 16:59:59.
                const QDateTime studyDate = firstDay.addSecs(qint64(rng() % (6 * 365)) * 86400 + rng() % 36000);
                // Patients 1, 1001, ..., 99001 give both their studies, 200 UIDs; collectSamples
                // rebuilds exactly these.
                if (p % 1000 == 1)
                    fx->sampleStudies << studyUid;
                for (int i = 0; i < ImagesPerPatient / 2; ++i) {
                    image.addBindValue(studyUid + QStringLiteral(".%1").arg(i));
                    image.addBindValue(id);
                    image.addBindValue(studyUid);
                    // A number below 100,000,000 padded to nine digits, e.g. 4711 becomes
                    // "000004711".
                    image.addBindValue(QStringLiteral("%1").arg(rng() % 100000000, 9, 10, QLatin1Char('0')));
                    image.addBindValue(QStringLiteral("Chest PA"));
                    image.addBindValue(DatabaseValues::dateTime(studyDate));
                    // The five images of a study are one minute apart from the study time.
                    image.addBindValue(DatabaseValues::time(studyDate.time().addSecs(60 * i)));
                    // About one image in ten gets 0, the rest -1.
                    image.addBindValue(rng() % 10 == 0 ? 0 : -1);
                    image.exec();
                }
            }
        }
        raw.commit();
        // ANALYZE gives SQLite's planner statistics on the filled tables, so the timed queries run
        // with the plans a filled database gets.
        QSqlQuery(raw).exec(QStringLiteral("ANALYZE"));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("populate"));
    // Written to stderr, apart from the benchmark report on stdout.
    std::fprintf(stderr, "database of %d patients and %d images built in %.1f s\n", Patients,
                 Patients * ImagesPerPatient, timer.elapsed() / 1000.0);
}

// The browser's searches as its search thread runs them: every row into the
// list the window shows.
qsizetype browserPatients(const QString& name, const QString& id)
{
    // Each match is converted with BrowserRow::fromPatient, so building the rows the window shows
    // is timed along with the query; the callback returns true on every row and the count of
    // collected rows is the result.
    BrowserRows rows;
    fx->db->searchPatients(name, id, [&](const PatientRow& p) {
        rows << BrowserRow::fromPatient(p);
        return true;
    });
    return rows.size();
}

qsizetype browserStudies(const QString& name, const QString& id, const QDate& from = {}, const QDate& to = {})
{
    BrowserRows rows;
    // Study rows arrive as BrowserRow already and are appended unchanged.
    fx->db->searchStudies(name, id, from, to, [&](const BrowserRow& s) {
        rows << s;
        return true;
    });
    return rows.size();
}

// The samples populate() keeps, read back from a database it built before.
void collectSamples(const QString& path)
{
    // A reused database skips populate, so the samples must be read back; IDs follow the same
    // 100000 + p pattern, and an ID that is not found adds no patient.
    PatientDatabase db(path);
    db.OpenPatientDatabase();
    for (int p = 0; p < Patients; p += 1000) {
        if (const auto row = db.patientById(QStringLiteral("%1").arg(100000 + p)))
            fx->samplePatients << *row;
        // p + 1 matches populate's choice of p % 1000 == 1, and both study numbers, 0 and 1, are
        // added.
        fx->sampleStudies << QStringLiteral("1.2.826.0.1.3680043.9.7.%1.%2").arg(p + 1).arg(0)
                          << QStringLiteral("1.2.826.0.1.3680043.9.7.%1.%2").arg(p + 1).arg(1);
    }
}

void SearchPatientsByName(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    // Only the last iteration's count is kept; it is reported as the "rows" counter to show how
    // large each result is.
    for (auto _ : state)
        rows = browserPatients(pattern, {});
    state.counters["rows"] = double(rows);
}

void SearchStudiesByName(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = browserStudies(pattern, {});
    state.counters["rows"] = double(rows);
}

void SearchPatientsById(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    // "%" as the name is the same pattern ListAllPatients uses, so only the ID pattern narrows the
    // result.
    for (auto _ : state)
        rows = browserPatients(QStringLiteral("%"), pattern);
    state.counters["rows"] = double(rows);
}

void SearchStudiesById(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = browserStudies(QStringLiteral("%"), pattern);
    state.counters["rows"] = double(rows);
}

// The browser's periods on a day near the end of the data: today, the last
// seven and the last thirty days.
const QDate BenchToday(2024, 6, 14);

void SearchStudiesInPeriod(benchmark::State& state, const QString& name, int days)
{
    qsizetype rows = 0;
    // The end is passed as the day after BenchToday: with days = 0 the span is 2024-06-14 to
    // 2024-06-15, with 30 it is 2024-05-15 to 2024-06-15.
    const QDate from = BenchToday.addDays(-days);
    for (auto _ : state)
        rows = browserStudies(name, {}, from, BenchToday.addDays(1));
    state.counters["rows"] = double(rows);
}

void ImagesOfPatient(benchmark::State& state)
{
    qsizetype n = 0, rows = 0;
    for (auto _ : state) {
        // n++ % size walks through the 100 sample patients in turn.
        const PatientRow& p = fx->samplePatients[n++ % fx->samplePatients.size()];
        rows = fx->db->imagesOfPatient(p.PATID, p.LastName, p.FirstName).size();
    }
    state.counters["rows"] = double(rows);
}

void ImagesOfStudy(benchmark::State& state)
{
    qsizetype n = 0, rows = 0;
    for (auto _ : state)
        rows = fx->db->imagesOfStudy(fx->sampleStudies[n++ % fx->sampleStudies.size()]).size();
    state.counters["rows"] = double(rows);
}

void CountImagesUpTo(benchmark::State& state)
{
    int count = 0;
    // Study days spread evenly over six years from 2019, so a cutoff at 2022-01-01 covers about
    // half of the million rows.
    for (auto _ : state)
        count = fx->db->countImagesUpTo(QDate(2022, 1, 1));
    state.counters["count"] = count;
}

void CountArchivedImages(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state)
        count = fx->db->countArchivedImages();
    state.counters["count"] = count;
}

void CountUnarchivedImages(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state)
        count = fx->db->countUnarchivedImages();
    state.counters["count"] = count;
}

void CountAllImages(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state)
        count = fx->db->countAllImages();
    state.counters["count"] = count;
}

// One batch of a clean-up run's selection, in the middle of the table.
void NextCleanupBatch(benchmark::State& state, CleanupRule rule)
{
    CleanupCandidate after;
    // Row 500,000 is the middle of the million image rows, so the batch is selected from deep
    // inside the table rather than from its start.
    after.row = 500000;
    after.studyDate = QStringLiteral("2021-01-01 00:00:00");
    // Read once, outside the timed loop, so only the batch selection is measured.
    const qint64 last = fx->db->lastImageRow();
    qsizetype rows = 0;
    for (auto _ : state)
        rows = fx->db->cleanupImages(rule, QDate(2022, 1, 1), after, last, 500).size();
    state.counters["rows"] = double(rows);
}

// A clean-up run over 10,000 images with their three files, among the million
// rows: each repetition lays them down (untimed), then the run deletes them.
void CleanupOfTenThousandImages(benchmark::State& state)
{
    constexpr int Images = 10000;
    const QString app = fx->context->AppFolder;
    const QString store = app + QStringLiteral("/dcmImg/");
    // mkpath also creates any missing parent folders, so the image store and RAW folder both exist
    // before files are written into them.
    QDir().mkpath(store);
    QDir().mkpath(app + QStringLiteral("/RAW"));
    // Built once and reused by the run of every repetition.
    StoredImageRemoval removal(*fx->db, app, store);
    for (auto _ : state) {
        // Laying down the rows and 30,000 files is paused out of the measured time.
        state.PauseTiming();
        // The connection is opened again at the start of each repetition, so the inserts work on
        // an open database whatever state the previous run left it in.
        fx->db->OpenPatientDatabase();
        for (int i = 0; i < Images; ++i) {
            ImageRecord image;
            image.InstanceUID = QStringLiteral("1.2.826.0.1.3680043.9.6.%1").arg(i);
            image.FKeyPatID1 = QStringLiteral("100042");
            image.StudyUID = QStringLiteral("1.2.826.0.1.3680043.9.6");
            // All study dates lie on 2010-01-01, 08:00:00 to 10:46:39, before the 2011-01-01
            // handed to the run and years before any populated row, which start in 2019.
            image.StudyDate = QDateTime(QDate(2010, 1, 1), QTime(8, 0)).addSecs(i);
            fx->db->insertImage(image);
            const StoredImageFiles files(app, store, image.InstanceUID);
            for (const QString& path : {files.dicomFile(), files.thumbnail(), files.rawFile()}) {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                // Files ending in .jpg get 4000 bytes, the others 64000.
                f.write(QByteArray(path.endsWith(QLatin1String(".jpg")) ? 4000 : 64000, 'x'));
            }
        }
        state.ResumeTiming();
        // The run is constructed after timing resumes, so its setup counts too.
        CleanupRun run(*fx->db, removal, fx->context->logger);
        QEventLoop loop;
        QObject::connect(&run, &CleanupRun::finished, &loop, &QEventLoop::quit);
        run.start(CleanupRule::OlderThanRetention, QDate(2011, 1, 1), false);
        // The event loop is entered only while the run is still going; once finished has already
        // been emitted, exec would wait for a signal that never comes.
        if (run.isRunning())
            loop.exec();
        // Deleted images of this repetition; for a full run this is 10,000.
        state.counters["deleted"] = run.deletedImages();
    }
    // kIsRate divides by the measured time, so with one iteration per repetition this is 10,000
    // images over the real seconds the run took.
    state.counters["images_per_second"] = benchmark::Counter(double(Images) * double(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    // Opened again so the benchmarks registered after this one find an open connection.
    fx->db->OpenPatientDatabase();
}

// The import's registration as a whole: open, look the UID up, append, close.
void RegisterImageData(benchmark::State& state)
{
    PatientRecord record;
    record.PatientID = QStringLiteral("100042");
    record.BodyPart = QStringLiteral("Hand");
    for (auto _ : state) {
        // Every call registers a UID not seen before, so the lookup never finds an existing image
        // and each iteration does the whole registration.
        const QString uid = QStringLiteral("1.2.826.0.1.3680043.9.8.%1").arg(++fx->registered);
        fx->images->RegisterImageData(record, uid, QStringLiteral("20240307"), QStringLiteral("143012"),
                                      QStringLiteral("1.2.826.0.1.3680043.9.8"), QStringLiteral("143015"));
    }
    // The registration closes the database at its end, so it is opened again for the benchmarks
    // that follow.
    fx->db->OpenPatientDatabase();
}

// The two statements alone on the open connection.
void CountAndInsertImage(benchmark::State& state)
{
    ImageRecord image;
    image.FKeyPatID1 = QStringLiteral("100042");
    image.StudyUID = QStringLiteral("1.2.826.0.1.3680043.9.9");
    image.StudyDate = QDateTime(QDate(2024, 3, 7), QTime(14, 30, 12));
    image.ImageTime = QTime(14, 30, 15);
    for (auto _ : state) {
        image.InstanceUID = QStringLiteral("1.2.826.0.1.3680043.9.9.%1").arg(++fx->registered);
        // The counter makes each UID new, so the count is 0 on every iteration and both
        // statements, the lookup and the insert, are timed each time.
        if (fx->db->countImages(image.InstanceUID) == 0)
            fx->db->insertImage(image);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Consumes the benchmark library's own command-line flags before anything else reads argc and
    // argv.
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    fx = &fixture;
    const QString station = fixture.dir.path() + QStringLiteral("/station");
    QDir().mkpath(station);
    // The settings file sits beside the station folder in the temporary directory, so the run
    // never touches a real station's settings.
    fixture.context = std::make_unique<StationContext>(station, fixture.dir.path() + QStringLiteral("/Plenex.ini"));
    // The template is copied in before ensurePatientDatabase, which returns false when the
    // database cannot be set up, ending the program with 1.
    QFile::copy(QStringLiteral(STATION_TEMPLATE), fixture.context->folders.patientDatabaseTemplate());
    if (!fixture.context->folders.ensurePatientDatabase())
        return 1;
    // DATABASE_BENCH_REUSE names a database an earlier run kept with
    // DATABASE_BENCH_COPY: the same rows without building them again.
    const QString reuse = qEnvironmentVariable("DATABASE_BENCH_REUSE");
    if (!reuse.isEmpty() && QFile::exists(reuse)) {
        // QFile::copy does not overwrite an existing file, so the database ensurePatientDatabase
        // created is removed first.
        QFile::remove(fixture.context->folders.patientDatabase());
        QFile::copy(reuse, fixture.context->folders.patientDatabase());
        collectSamples(fixture.context->folders.patientDatabase());
    } else {
        populate(fixture.context->folders.patientDatabase());
    }
    // For looking into query plans: a copy of the populated database.
    if (qEnvironmentVariableIsSet("DATABASE_BENCH_COPY"))
        QFile::copy(fixture.context->folders.patientDatabase(), qEnvironmentVariable("DATABASE_BENCH_COPY"));
    // Opened only after populate or the copy, so this connection sees the filled file.
    fixture.db = std::make_unique<PatientDatabase>(fixture.context->folders.patientDatabase());
    fixture.db->OpenPatientDatabase();
    fixture.records = std::make_unique<PatientRecords>(*fixture.context, *fixture.db, fixture.panel, fixture.study);
    fixture.images = std::make_unique<ImageRecords>(*fixture.context, *fixture.db, *fixture.records, fixture.study,
                                                    fixture.window);

    // Each search is repeated five times and only the aggregates (mean, median, standard
    // deviation) are reported, in milliseconds; the goals are judged on the median.
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    // Prefixes (one with a lowercase å against the stem Åk), a full name built from Öst and ström,
    // suffixes, inner parts and a pattern with a single-character wildcard; each runs against
    // patients and against studies.
    for (const char* pattern : {"å%", "Mü%", "Schm%", "Östström%", "%berg", "%ström%", "%lund%", "%a_dt"}) {
        const QString p = QString::fromUtf8(pattern);
        timed(benchmark::RegisterBenchmark((std::string("SearchPatientsByName/") + pattern).c_str(),
                                           SearchPatientsByName, p));
        timed(benchmark::RegisterBenchmark((std::string("SearchStudiesByName/") + pattern).c_str(),
                                           SearchStudiesByName, p));
    }
    // IDs run from 100000 to 199999, so the prefix 1234 fits exactly 100 patients, 123400 to
    // 123499; %4711% looks for the digits anywhere in the ID.
    for (const char* pattern : {"1234%", "%4711%"}) {
        const QString p = QString::fromUtf8(pattern);
        timed(benchmark::RegisterBenchmark((std::string("SearchPatientsById/") + pattern).c_str(), SearchPatientsById, p));
        timed(benchmark::RegisterBenchmark((std::string("SearchStudiesById/") + pattern).c_str(), SearchStudiesById, p));
    }
    // The whole list over today, seven and thirty days, and two name patterns limited to thirty
    // days.
    for (const auto& [name, days] : {std::pair{"%", 0}, std::pair{"%", 7}, std::pair{"%", 30}, std::pair{"%berg", 30},
                                     std::pair{"Mü%", 30}}) {
        timed(benchmark::RegisterBenchmark(
            (std::string("SearchStudiesInPeriod/") + name + "/" + std::to_string(days) + "days").c_str(),
            SearchStudiesInPeriod, QString::fromUtf8(name), days));
    }
    timed(benchmark::RegisterBenchmark("ListAllPatients", SearchPatientsByName, QStringLiteral("%")));
    timed(benchmark::RegisterBenchmark("ListAllStudies", SearchStudiesByName, QStringLiteral("%")));
    timed(benchmark::RegisterBenchmark("ImagesOfPatient", ImagesOfPatient));
    timed(benchmark::RegisterBenchmark("ImagesOfStudy", ImagesOfStudy));
    timed(benchmark::RegisterBenchmark("CountImagesUpTo", CountImagesUpTo));
    timed(benchmark::RegisterBenchmark("CountArchivedImages", CountArchivedImages));
    timed(benchmark::RegisterBenchmark("CountUnarchivedImages", CountUnarchivedImages));
    timed(benchmark::RegisterBenchmark("CountAllImages", CountAllImages));
    timed(benchmark::RegisterBenchmark("NextCleanupBatch/age", NextCleanupBatch, CleanupRule::OlderThanRetention));
    timed(benchmark::RegisterBenchmark("NextCleanupBatch/archived", NextCleanupBatch, CleanupRule::Archived));
    // One iteration per repetition, since each needs its 10,000 images laid down again; measured
    // in real seconds because the run waits on the event loop and the disk, which CPU time would
    // not show.
    benchmark::RegisterBenchmark("CleanupOfTenThousandImages", CleanupOfTenThousandImages)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    timed(benchmark::RegisterBenchmark("RegisterImageData", RegisterImageData));
    timed(benchmark::RegisterBenchmark("CountAndInsertImage", CountAndInsertImage));
    benchmark::RunSpecifiedBenchmarks();
    fixture.db.reset();
    benchmark::Shutdown();
    return 0;
}
