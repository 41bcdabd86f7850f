// The hidden "DICOM Image..." import of many files straight into the
// database, against DCMTK's dcmqridx indexing the same files in the same run.
// Both read every file whole; the station also files each patient, registers
// each image and stores a copy of each file in its image store (flushed to
// the disk), while dcmqridx only writes its index.
//
//   dicom_import_bench [--count N] [--runs R] [--studies S]
//
// Files are 1 MB (720 x 720 16-bit pixels plus attributes) in S studies of
// S patients (dcmqridx's index drops its oldest studies beyond 200).
#include "acquisition/DicomDatabaseImport.h"
#include "acquisition/AcquisitionSession.h"
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace station;

namespace {

constexpr int Side = 720;

// Each file gets the same 720 x 720 grid refilled with a different ramp; file i belongs to study i
// % studies, e.g. with 10 studies file 23 goes to study 3, patient B3, whose study and series UIDs
// it shares with every other file of that study.
QStringList writeFiles(const QString& folder, int count, int studies)
{
    std::vector<quint16> samples(std::size_t(Side) * Side);
    ToolkitPixels p;
    p.data = samples.data();
    p.width = p.height = Side;
    p.frames = 1;
    p.bitsAllocated = 16;
    p.bitsStored = 14;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < samples.size(); ++k)
            samples[k] = quint16((k * 7 + std::size_t(i) * 13) % 16384);
        const int study = i % studies;
        ToolkitImage image;
        image.setPixels(p);
        image.setAttribute(tag::SOPClassUID, "1.2.840.10008.5.1.4.1.1.1");
        image.setInstanceUid(QStringLiteral("1.2.826.0.1.3680043.99.%1.%2").arg(study).arg(i));
        image.setStudyUid(QStringLiteral("1.2.826.0.1.3680043.98.%1").arg(study));
        image.setSeriesUid(QStringLiteral("1.2.826.0.1.3680043.97.%1").arg(study));
        image.setAttribute(tag::PatientName, QStringLiteral("Patient%1^Bench").arg(study));
        image.setAttribute(tag::PatientID, QStringLiteral("B%1").arg(study));
        image.setAttribute(tag::PatientBirthDate, "19700101");
        image.setAttribute(tag::PatientSex, "O");
        image.setAttribute(tag::StudyDate, "20240305");
        image.setAttribute(tag::StudyTime, "101500");
        image.setAttribute(tag::Modality, "CR");
        image.setAttribute(tag::ContentTime, "101700");
        // Names are padded to five digits, 00000.dcm, 00001.dcm, ..., so listing them sorts in
        // writing order.
        const QString path = QStringLiteral("%1/%2.dcm").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        image.writeDicom(path, ToolkitImage::explicitLittleEndian());
        files << path;
    }
    return files;
}

// Seconds the station needs for the whole selection, on a fresh station.
double stationSeconds(const QStringList& files, const QString& templateDatabase, int& stored)
{
    // Each run gets a fresh station in a temporary folder, removed at the end of the function, so
    // no run finds the patients or images of an earlier one.
    QTemporaryDir dir;
    const QString app = dir.filePath("station");
    QDir().mkpath(app);
    StationContext ctx(app, dir.filePath("Plenex.ini"));
    QFile::copy(templateDatabase, app + "/defaultlocal.mdb");
    SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
    ctx.folders.createStartFolders(ctx.settings.ImageStore);
    ctx.folders.ensurePatientDatabase();
    AcquisitionSession session(ctx);
    DicomDatabaseImport import(ctx.settings, ctx.logger, session.patients, session.images);
    QEventLoop loop;
    // The import reports its end with the number of stored files; the caller's count is checked
    // against this number to tell a complete run.
    QObject::connect(&import, &DicomDatabaseImport::importFinished, &loop, [&](int done) {
        stored = done;
        loop.quit();
    });
    // The clock starts only after the station is set up, so the time covers the import alone.
    QElapsedTimer clock;
    clock.start();
    import.ImportDicomToDatabase(FileSelection::fromPaths(files));
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

double dcmqridxSeconds(const QStringList& files, bool& ok)
{
    // dcmqridx writes its index into a temporary folder of its own, deleted after every run.
    QTemporaryDir index;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    // One command line with -q, the index folder and every file path; the process start-up is
    // inside the measured time.
    process.start(QStringLiteral("dcmqridx"), QStringList{QStringLiteral("-q"), index.path()} + files);
    // waitForFinished(-1) waits without a time limit; ok needs a normal exit with code 0.
    ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Index size / 2 of the sorted copy is the middle run for an odd count, e.g. index 1 of 3
    // runs; for an even count it is the upper of the two middle values.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int count = 1000, runs = 3, studies = 10;
    const QStringList args = app.arguments();
    // Flags are read together with the value after them; a flag in last place, with no value, is
    // ignored, and a value that is not a number gives 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--count")
            count = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = args[i + 1].toInt();
        else if (args[i] == "--studies")
            studies = args[i + 1].toInt();
    }
    QTemporaryDir data;
    std::printf("writing %d files of %d x %d 16-bit pixels ...\n", count, Side, Side);
    // studies is raised to at least 1 so that i % studies never divides by zero.
    const QStringList files = writeFiles(data.path(), count, std::max(1, studies));
    std::printf("file size: %lld bytes\n", QFileInfo(files.first()).size());

    std::vector<double> station, reference;
    for (int r = 0; r < runs; ++r) {
        int stored = 0;
        bool ok = false;
        const double s = stationSeconds(files, QStringLiteral(STATION_TEMPLATE), stored);
        const double d = dcmqridxSeconds(files, ok);
        // A run counts only when the station stored every file and dcmqridx succeeded; otherwise
        // the program ends with 1 before any median.
        if (stored != count || !ok) {
            std::fprintf(stderr, "run %d failed: %d of %d stored, dcmqridx %s\n", r + 1, stored, count, ok ? "ok" : "failed");
            return 1;
        }
        station.push_back(s);
        reference.push_back(d);
        std::printf("run %d: station %.2f s (%.0f files/s), dcmqridx %.2f s (%.0f files/s)\n", r + 1, s, count / s, d,
                    count / d);
    }
    const double s = median(station), d = median(reference);
    // The ratio d / s equals the station's files per second over dcmqridx's: 1.50 means the
    // station handled half as many again per second.
    std::printf("median: station %.0f files/s, dcmqridx %.0f files/s, ratio %.2f\n", count / s, count / d, d / s);
    return 0;
}
