#pragma once

#include "acquisition/AcquisitionSession.h"
#include "core/DateTexts.h"
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>

namespace station::test {

// A station without a window whose inbox turns pictures into images of a
// registered patient: the built database template, the knee preset, the
// watcher driven tick by tick. appFolderName lets a test put the station in
// a folder whose name has a blank.
struct InboxStation {
    TestStation folder;
    StationContext& ctx = folder.context();
    std::unique_ptr<AcquisitionSession> session;

    explicit InboxStation(const std::function<void(SettingsStore&)>& configure = {})
    {
        if (configure)
            configure(ctx.store);
        QFile::copy(builtStationFolder() + QStringLiteral("/defaultlocal.mdb"), folder.path(QStringLiteral("station/defaultlocal.mdb")));
        folder.writeFile(QStringLiteral("LUT/Bodyparts.ini"), "Knee\r\n");
        QDir().mkpath(folder.path(QStringLiteral("station/LUT/Knee")));
        QFile::copy(sourceFolder() + QStringLiteral("/data/station/LUT/Knee/defaultwl.ini"),
                    folder.path(QStringLiteral("station/LUT/Knee/defaultwl.ini")));
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        ctx.folders.createStartFolders(ctx.settings.ImageStore);
        ctx.folders.ensurePatientDatabase();
        session = std::make_unique<AcquisitionSession>(ctx);
        session->creation.hooks.selectedBodypart = [] { return QStringLiteral("Knee"); };
        PatientPanel& panel = session->panel;
        panel.setValue(PatientPanel::LastName, QStringLiteral("Muster"));
        panel.setValue(PatientPanel::PatientID, QStringLiteral("4711"));
        panel.setValue(PatientPanel::FirstName, QStringLiteral("Hans"));
        panel.setValue(PatientPanel::BirthDate, DateTexts::shortDate(QDate(1970, 1, 2)));
        panel.setValue(PatientPanel::Sex, QStringLiteral("M"));
        panel.setValue(PatientPanel::BodyPart, QStringLiteral("Knee"));
        session->patients.ReadPatientPanel();
        session->patients.AddPatient2Database();
    }

    // The watcher takes a file at the tick after the one that first saw it.
    void tick()
    {
        session->watcher.Timer1_Timer();
        session->watcher.Timer1_Timer();
    }
    QStringList inbox() const { return QDir(ctx.folders.scanFolder()).entryList(QDir::Files); }
    QStringList stored() const { return QDir(ctx.settings.ImageStore).entryList({QStringLiteral("*.dcm")}, QDir::Files); }
    ToolkitImage onlyStoredImage() const
    {
        const QStringList files = stored();
        return files.size() == 1 ? ToolkitImage::readDicom(ctx.settings.ImageStore + files.first()) : ToolkitImage();
    }
};

}  // namespace station::test
