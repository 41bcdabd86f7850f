/*
 * Builds a whole headless station for acquisition tests: it copies the built patient database
 * template and the Hand window preset into a temporary station folder, loads the settings, then
 * creates the database, patient and image records, image creation, DICOM import, pipeline and
 * scan-folder watcher in the order each needs the one before, and registers one patient. Tests
 * drive the watcher by calling its timer slot directly through expose or tick, and read the
 * outcome from the inbox, the failed folder, the image store, the database image count and the
 * error log. Hooks that would reach a window are lambdas that return the bodypart field or record
 * thumbnail paths.
 */
#pragma once

#include "support/images/PictureFiles.h"
#include "acquisition/AcquisitionPipeline.h"
#include "acquisition/DicomFileImport.h"
#include "acquisition/ImageCreation.h"
#include "acquisition/ScanFolderWatcher.h"
#include "core/DateTexts.h"
#include "core/SettingsPersistence.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace station::test {

// A whole station without a window: database from the built template, the
// shipped body-part presets, the watcher driven tick by tick.
struct PipelineStation {
    TestStation folder;
    StationContext& ctx = folder.context();
    // Held through unique_ptr so each part is built in the constructor body once settings and
    // folders exist; members are destroyed in reverse order, so db outlives everything that holds
    // a reference to it.
    std::unique_ptr<PatientDatabase> db;
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    std::unique_ptr<PatientRecords> patients;
    std::unique_ptr<ImageRecords> images;
    std::unique_ptr<ImageCreation> creation;
    std::unique_ptr<DicomFileImport> fileImport;
    std::unique_ptr<AcquisitionPipeline> pipeline;
    std::unique_ptr<ScanFolderWatcher> watcher;
    // Read on every call of the selectedBodypart hook, so a test can change it between exposures;
    // only Hand has a preset folder in this station.
    QString bodypart = "Hand";
    // Paths of every thumbnail that image creation or DICOM import asks for, in call order.
    QStringList thumbnails;

    // prepareFolder runs first, on the empty station folder (to mount a small disk there, say).
    explicit PipelineStation(std::function<void(SettingsStore&)> configure = {},
                             std::function<void(const QString& stationFolder)> prepareFolder = {})
    {
        if (prepareFolder) {
            prepareFolder(ctx.AppFolder);
            // The build's decode-check file is linked in only on this path, after prepareFolder
            // has done its work on the folder.
            QFile::link(builtStationFolder() + "/corvana-decode-check", ctx.AppFolder + "/corvana-decode-check");
        }
        if (configure)
            configure(ctx.store);
        // QFile::copy does not overwrite, so a file already placed here by prepareFolder or
        // configure stays as it is.
        QFile::copy(builtStationFolder() + "/defaultlocal.mdb", folder.path("station/defaultlocal.mdb"));
        folder.writeFile("LUT/Bodyparts.ini", "Hand\r\n");
        QDir().mkpath(folder.path("station/LUT/Hand"));
        QFile::copy(sourceFolder() + "/data/station/LUT/Hand/defaultwl.ini",
                    folder.path("station/LUT/Hand/defaultwl.ini"));
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        ctx.folders.createStartFolders(ctx.settings.ImageStore);
        ctx.folders.ensurePatientDatabase();

        // Opens the database at the path the folders resolve once ensurePatientDatabase has run;
        // every later part takes it by reference.
        db = std::make_unique<PatientDatabase>(ctx.folders.patientDatabase());
        patients = std::make_unique<PatientRecords>(ctx, *db, panel, study);
        images = std::make_unique<ImageRecords>(ctx, *db, *patients, study, window);
        creation = std::make_unique<ImageCreation>(ctx, study, panel, *images);
        // These lambdas capture this, so they stay valid only while this station object lives at
        // its address.
        creation->hooks.selectedBodypart = [this] { return bodypart; };
        creation->hooks.createThumbnailImage = [this](const QString& p) { thumbnails << p; };
        fileImport = std::make_unique<DicomFileImport>(ctx, *images, *patients, panel);
        fileImport->hooks.addThumbnail = [this](const QString& p) { thumbnails << p; };
        pipeline = std::make_unique<AcquisitionPipeline>(ctx, *creation);
        // DICOM files found by the watcher reach fileImport through this callback, so pictures and
        // DICOM files both end up in the same image records.
        pipeline->importDicom = [this](const QString& path, const QString& name) {
            return fileImport->ImportDicom(path, name);
        };
        watcher = std::make_unique<ScanFolderWatcher>(ctx, *pipeline);

        panel.setValue(PatientPanel::LastName, "Muster");
        panel.setValue(PatientPanel::PatientID, "4711");
        panel.setValue(PatientPanel::FirstName, "Hans");
        panel.setValue(PatientPanel::BirthDate, DateTexts::shortDate(QDate(1970, 1, 2)));
        panel.setValue(PatientPanel::Sex, "M");
        panel.setValue(PatientPanel::BodyPart, "Hand");
        panel.setValue(PatientPanel::StudyDescription, "Hand rechts");
        // The panel must be filled first: ReadPatientPanel takes the patient from it, and
        // addPatientToDatabase stores the patient later images are assigned to.
        patients->ReadPatientPanel();
        patients->addPatientToDatabase();
    }

    // Drops a picture made by the test into the inbox and ticks until it is gone.
    void expose(const QString& name, const Samples& samples, int bits = 16)
    {
        // The extension picks the writer: .tif and .bmp have their own, and any other name is
        // written as JPEG at quality 90.
        const QString path = folder.path("station/scans/" + name);
        if (name.endsWith(".tif"))
            writeTiff(path, samples, {bits, false, false, 5, 0});
        else if (name.endsWith(".bmp"))
            writeBmp(path, samples);
        else
            writeJpeg(path, samples, 90);
        // Two ticks because the watcher takes a file only on the tick after the one that first saw
        // it.
        watcher->Timer1_Timer();
        watcher->Timer1_Timer();
    }
    QStringList stored() const
    {
        return QDir(ctx.settings.ImageStore).entryList({"*.dcm"}, QDir::Files);
    }
    QStringList inbox() const { return QDir(ctx.folders.scanFolder()).entryList(QDir::Files); }
    QStringList failed() const { return QDir(ctx.folders.scanFailedFolder()).entryList(QDir::Files); }
    // Every entry of the inbox but its two folders, links and FIFOs included.
    QStringList inboxEntries() const
    {
        // The negative lookahead drops only the names failed and debug exactly; failed.tif or
        // debugger still match and are kept.
        return QDir(ctx.folders.scanFolder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QRegularExpression("^(?!failed$|debug$)"));
    }
    // Two by default, for the same see-then-take rule as expose.
    void tick(int times = 2)
    {
        for (int i = 0; i < times; ++i)
            watcher->Timer1_Timer();
    }
    int imageRows()
    {
        // value_or(-1) keeps a failed query apart from a database with zero image rows.
        db->OpenPatientDatabase();
        return db->QueryPatientDatabase([](PatientDatabase& d) { return d.countAllImages(); }).value_or(-1);
    }
    QString errorLog() const { return QString::fromUtf8(folder.readFile("Logs/Error.log")); }
};

}  // namespace station::test
