#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientPanel.h"
#include "database/PatientWindowHooks.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace station {

// Turns a picture from the inbox into a DICOM image of the current patient
// and study: study and series identity, the attribute set, the file in the
// image store and its database row.
class ImageCreation {
public:
    // The window around the new image: which body part is selected, saving
    // the image on screen, adding the new one to the strip.
    struct Hooks {
        std::function<QString()> selectedBodypart;
        std::function<void(bool)> setWaitCursor;
        std::function<void()> processEvents;
        // When the viewer holds an image: saves it and tells where it waits.
        std::function<PendingMove()> saveCurrentImage;
        std::function<void(const QString& path)> createThumbnailImage;
    };

    ImageCreation(StationContext& context, CurrentStudy& study, PatientPanel& panel, ImageRecords& records);

    Hooks hooks;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The SOP instance UID of the new image, or "" when none was created.
    QString ImportImage(const QString& path, const QString& name);
    // The image with its complete attribute set, or none after a failure
    // (logged under "MainForm CreateDicomImage").
    std::optional<ToolkitImage> CreateDicomImage(const QString& path, const QString& name, int imageNumber,
                                                 int seriesNumber, const QString& studyUid, const QString& seriesUid);

    // The window a new image starts with: centred on the pixel range, as wide
    // as the range plus one, both moved by the body part's offsets.
    static double initialWindowCenter(int smallest, int largest, int levelOffset);
    static int initialWindowWidth(int smallest, int largest, int widthOffset);
    static QString softwareVersions();

private:
    void writeAttributes(ToolkitImage& image, int imageNumber, int seriesNumber, const QDateTime& now) const;
    // The SOP class a new image gets, with the mammography view selection.
    QString sopClass(int view) const;
    // What the image's class needs beyond the common set to be valid.
    void writeClassAttributes(ToolkitImage& image, int view) const;

    StationContext& ctx_;
    CurrentStudy& study_;
    PatientPanel& panel_;
    ImageRecords& records_;
};

}  // namespace station
