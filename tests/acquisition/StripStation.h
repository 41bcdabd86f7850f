/*
 * Builds a temporary station as the main window does: loaded settings, start folders, patient
 * database and records, a viewer and a shown ExposureStrip. The strip's signals are captured into
 * fields the tests read: shown paths, failure texts and the last count text. When a study ends,
 * the strip and viewer are reset in the same order as in the main window. store writes a generated
 * 16-bit DICOM image into the image store for the tests to feed to the strip.
 */
#pragma once

#include "acquisition/widgets/ExposureStrip.h"
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "database/PatientDatabase.h"
#include "database/PatientRecords.h"
#include "database/PatientWindowHooks.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace station::test {

// A strip with its patient records and a viewer on a temporary station, wired
// as the main window wires them, and DICOM files made to measure.
struct StripStation {
    TestStation folder;
    // ctx refers into folder, so folder must be declared first; members are built in declaration
    // order.
    StationContext& ctx = folder.context();
    PatientDatabase db{folder.path("station/local.mdb")};
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    // patients keeps ctx, db, panel and study, which are all declared above it and so built before
    // it.
    PatientRecords patients{ctx, db, panel, study};
    DicomViewer viewer;
    std::unique_ptr<ExposureStrip> strip;
    QStringList shown;
    QStringList errors;
    QString status;

    StripStation()
    {
        // Settings are loaded before the start folders are made, since createStartFolders takes
        // ImageStore from them.
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        ctx.folders.createStartFolders(ctx.settings.ImageStore);
        strip = std::make_unique<ExposureStrip>(ctx, patients, study);
        // The strip holds the viewer without owning it. The viewer is declared earlier, so it
        // outlives the strip.
        strip->viewer = &viewer;
        QObject::connect(strip.get(), &ExposureStrip::failed, [this](const QString& text) { errors << text; });
        QObject::connect(strip.get(), &ExposureStrip::newestImageAdded, [this](const QString& path) { shown << path; });
        QObject::connect(strip.get(), &ExposureStrip::imageCountChanged, [this](const QString& text) { status = text; });
        QObject::connect(strip.get(), &ExposureStrip::shownEntryRemoved, [this] { viewer.clearImages(); });
        QObject::connect(&patients, &PatientRecords::studyEnded, [this] {
            strip->hideSelectionFrame();
            strip->removeThumbnails();
            strip->resetStrip();
            viewer.clearImages();
            strip->resetScroll();
        });
        strip->resize(ExposureStrip::FrameWidth + 20, 400);
        strip->show();
        study.StudyInstanceUID = QStringLiteral("1.2.826.0.1.3680043.9.1");
    }

    // A 16-bit image of the current study stored as the image store names it.
    QString store(int width, int height, const QString& instanceUid,
                  const std::vector<std::pair<quint16, QString>>& privateValues = {}, QString studyUid = {})
    {
        // Grey values rise from left to right as x × 4000 / width; with width 100, x = 50 gives
        // 2000.
        ToolkitImage image = greyImage(width, height, [width](int x, int) { return (x * 4000) / width; });
        image.setInstanceUid(instanceUid);
        // An empty studyUid puts the image into the current study.
        image.setStudyUid(studyUid.isEmpty() ? study.StudyInstanceUID : studyUid);
        image.setSeriesUid(QStringLiteral("1.2.826.0.1.3680043.9.2"));
        // Each pair sets an element of private group 0x0019 to its value.
        for (const auto& [element, value] : privateValues)
            image.setAttribute(0x0019, element, value);
        // ImageStore is joined to the file name with no separator added, so it must already end
        // with one.
        const QString path = ctx.settings.ImageStore + instanceUid + QStringLiteral(".dcm");
        image.writeDicom(path);
        return path;
    }
};

}  // namespace station::test
