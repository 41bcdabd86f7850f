// Speed of the patient database at the size of a busy station after years of
// work: 100,000 patients and 1,000,000 images. Goals: every search below 50 ms
// (median), registering one image below 2 ms.
#include "core/StationContext.h"
#include "database/DatabaseValues.h"
#include "database/ImageRecords.h"
#include "database/PatientDatabase.h"
#include "database/PatientRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
constexpr int Patients = 100000;
constexpr int ImagesPerPatient = 10;  // two studies of five images

const char* const Stems[] = {"Mü", "Schm", "Ber", "Lind", "Öst", "Åk", "Nils", "Jo", "Ha", "Kl", "Wa", "Fr", "Ba",
                             "Ka", "Pe", "Sv", "Ek", "Bj", "Gu", "Da", "Hö", "Kr", "Ro", "Sa", "Te", "Ul", "Vo",
                             "Zi", "Ne", "Ma", "Lu", "Fi", "Gr", "He", "Ja", "Le", "Mo", "Ri", "St", "Tr"};
const char* const Middles[] = {"", "a", "e", "i", "o", "ä", "ö", "an", "er", "in"};
const char* const Endings[] = {"ller", "son", "ström", "berg", "mann", "er", "sen", "qvist", "lund", "gren",
                               "dt", "ke", "ner", "holm", "dahl"};
const char* const FirstNames[] = {"Anna", "Björn", "Märta", "Jürgen", "Åsa", "Sven", "Eva", "Lars", "Jörg", "Ida",
                                  "Karl", "Maria", "Per", "Sofie", "Ulrich", "Greta", "Nils", "Ingrid", "Hans",
                                  "Elin", "Klaus", "Frida", "Otto", "Lena", "Seán", "Zoë", "Luca", "Maja"};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<StationContext> context;
    std::unique_ptr<PatientDatabase> db;
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    std::unique_ptr<PatientRecords> records;
    std::unique_ptr<ImageRecords> images;
    QList<PatientRow> samplePatients;
    QStringList sampleStudies;
    int registered = 0;
};
Fixture* fx = nullptr;

QString lastName(std::mt19937& rng)
{
    return QString::fromUtf8(Stems[rng() % std::size(Stems)]) + QString::fromUtf8(Middles[rng() % std::size(Middles)])
           + QString::fromUtf8(Endings[rng() % std::size(Endings)]);
}

// Fills the database in one transaction on a connection of its own.
void populate(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    std::mt19937 rng(4711);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("populate"));
        raw.setDatabaseName(path);
        raw.open();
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
            const QDate birth = QDate(1930, 1, 1).addDays(rng() % 33000);
            patient.addBindValue(id);
            patient.addBindValue(last);
            patient.addBindValue(first);
            patient.addBindValue(DatabaseValues::date(birth));
            patient.addBindValue(QString::fromLatin1(&"MFO"[rng() % 3], 1));
            patient.addBindValue(DatabaseValues::fold(last));
            patient.addBindValue(DatabaseValues::fold(first));
            patient.exec();
            if (p % 1000 == 0)
                fx->samplePatients << PatientRow{id, last, first, birth, QString()};
            for (int s = 0; s < 2; ++s) {
                const QString studyUid = QStringLiteral("1.2.826.0.1.3680043.9.7.%1.%2").arg(p).arg(s);
                const QDateTime studyDate = firstDay.addSecs(qint64(rng() % (6 * 365)) * 86400 + rng() % 36000);
                if (p % 1000 == 1)
                    fx->sampleStudies << studyUid;
                for (int i = 0; i < ImagesPerPatient / 2; ++i) {
                    image.addBindValue(studyUid + QStringLiteral(".%1").arg(i));
                    image.addBindValue(id);
                    image.addBindValue(studyUid);
                    image.addBindValue(QStringLiteral("%1").arg(rng() % 100000000, 9, 10, QLatin1Char('0')));
                    image.addBindValue(QStringLiteral("Chest PA"));
                    image.addBindValue(DatabaseValues::dateTime(studyDate));
                    image.addBindValue(DatabaseValues::time(studyDate.time().addSecs(60 * i)));
                    image.addBindValue(rng() % 10 == 0 ? 0 : -1);
                    image.exec();
                }
            }
        }
        raw.commit();
        QSqlQuery(raw).exec(QStringLiteral("ANALYZE"));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("populate"));
    std::fprintf(stderr, "database of %d patients and %d images built in %.1f s\n", Patients,
                 Patients * ImagesPerPatient, timer.elapsed() / 1000.0);
}

void SearchPatientsByName(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = fx->db->searchPatients(pattern).size();
    state.counters["rows"] = double(rows);
}

void SearchStudiesByName(benchmark::State& state, const QString& pattern)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = fx->db->searchStudies(pattern).size();
    state.counters["rows"] = double(rows);
}

void ImagesOfPatient(benchmark::State& state)
{
    qsizetype n = 0, rows = 0;
    for (auto _ : state) {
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

// The import's registration as a whole: open, look the UID up, append, close.
void RegisterImageData(benchmark::State& state)
{
    PatientRecord record;
    record.PatientID = QStringLiteral("100042");
    record.BodyPart = QStringLiteral("Hand");
    for (auto _ : state) {
        const QString uid = QStringLiteral("1.2.826.0.1.3680043.9.8.%1").arg(++fx->registered);
        fx->images->RegisterImageData(record, uid, QStringLiteral("20240307"), QStringLiteral("143012"),
                                      QStringLiteral("1.2.826.0.1.3680043.9.8"), QStringLiteral("143015"));
    }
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
        if (fx->db->countImages(image.InstanceUID) == 0)
            fx->db->insertImage(image);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    fx = &fixture;
    const QString station = fixture.dir.path() + QStringLiteral("/station");
    QDir().mkpath(station);
    fixture.context = std::make_unique<StationContext>(station, fixture.dir.path() + QStringLiteral("/Plenex.ini"));
    QFile::copy(QStringLiteral(STATION_TEMPLATE), fixture.context->folders.patientDatabaseTemplate());
    if (!fixture.context->folders.ensurePatientDatabase())
        return 1;
    populate(fixture.context->folders.patientDatabase());
    // For looking into query plans: a copy of the populated database.
    if (qEnvironmentVariableIsSet("DATABASE_BENCH_COPY"))
        QFile::copy(fixture.context->folders.patientDatabase(), qEnvironmentVariable("DATABASE_BENCH_COPY"));
    fixture.db = std::make_unique<PatientDatabase>(fixture.context->folders.patientDatabase());
    fixture.db->OpenPatientDatabase();
    fixture.records = std::make_unique<PatientRecords>(*fixture.context, *fixture.db, fixture.panel, fixture.study,
                                                       fixture.window);
    fixture.images = std::make_unique<ImageRecords>(*fixture.context, *fixture.db, *fixture.records, fixture.study,
                                                    fixture.window);

    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    for (const char* pattern : {"å%", "Mü%", "Schm%", "Östström%", "%berg"}) {
        const QString p = QString::fromUtf8(pattern);
        timed(benchmark::RegisterBenchmark((std::string("SearchPatientsByName/") + pattern).c_str(),
                                           SearchPatientsByName, p));
        timed(benchmark::RegisterBenchmark((std::string("SearchStudiesByName/") + pattern).c_str(),
                                           SearchStudiesByName, p));
    }
    timed(benchmark::RegisterBenchmark("ImagesOfPatient", ImagesOfPatient));
    timed(benchmark::RegisterBenchmark("ImagesOfStudy", ImagesOfStudy));
    timed(benchmark::RegisterBenchmark("CountImagesUpTo", CountImagesUpTo));
    timed(benchmark::RegisterBenchmark("CountArchivedImages", CountArchivedImages));
    timed(benchmark::RegisterBenchmark("CountUnarchivedImages", CountUnarchivedImages));
    timed(benchmark::RegisterBenchmark("RegisterImageData", RegisterImageData));
    timed(benchmark::RegisterBenchmark("CountAndInsertImage", CountAndInsertImage));
    benchmark::RunSpecifiedBenchmarks();
    fixture.db.reset();
    benchmark::Shutdown();
    return 0;
}
