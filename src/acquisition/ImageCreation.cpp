/*
 * Turns a picture file into a DICOM image of the current study and series, stores it under its
 * instance UID and registers its row. ImportImage starts a study or series when CurrentStudy needs
 * one, advances the image number and calls CreateDicomImage. CreateDicomImage imports the pixels,
 * sets the initial window and the body-part preset, then calls writeAttributes. writeAttributes
 * fills in the patient from the panel and the study from CurrentStudy, and ends with
 * writeClassAttributes for what the SOP class demands. Only after the file and its row are written
 * do the window hooks run: saving the current image, creating the thumbnail, and the pending move,
 * in that order.
 */
#include "acquisition/ImageCreation.h"

#include "acquisition/AnatomicRegionCodes.h"
#include "acquisition/ImportJournal.h"
#include "core/DateTexts.h"
#include "core/ErrorGuard.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/DicomText.h"
#include "dicom_toolkit/NewUID.h"
#include "viewing/BodypartPreset.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace station {

namespace {
// The view position and laterality for one mammography view; MammoViewSelection indexes
// kMammoViews.
struct MammoView {
    const char* position;
    const char* laterality;
};
// Index 0 and 1 are the craniocaudal views and 2 and 3 the oblique ones, which is how
// writeClassAttributes picks the view code.
constexpr MammoView kMammoViews[] = {{"LCC", "L"}, {"RCC", "R"}, {"LMLO", "L"}, {"RMLO", "R"}};
const QString kMammographySopClass = QStringLiteral("1.2.840.10008.5.1.4.1.1.1.2");
const QString kSecondaryCaptureSopClass = QStringLiteral("1.2.840.10008.5.1.4.1.1.7");
}  // namespace

ImageCreation::ImageCreation(StationContext& context, CurrentStudy& study, PatientPanel& panel, ImageRecords& records)
    : ctx_(context), study_(study), panel_(panel), records_(records)
{
}

// Example: a pixel range of 100 to 900 with a level offset of -20 gives 500 - 20 = 480. A range of
// 1 to 960 gives 480.5.
double ImageCreation::initialWindowCenter(int smallest, int largest, int levelOffset)
{
    // The middle of the pixel range. (Half the range alone would sit below
    // the range of any picture whose darkest value is not 0.)
    return (double(largest) + double(smallest)) / 2.0 + levelOffset;
}

// Example: 100 to 900 with a width offset of 0 gives 800 + 0 + 1 = 801. std::abs keeps the width
// positive if the bounds are swapped.
int ImageCreation::initialWindowWidth(int smallest, int largest, int widthOffset)
{
    return std::abs(largest - smallest) + widthOffset + 1;
}

// The version numbers come from the STATION_VERSION_* macros, written as major.minor.patch.
QString ImageCreation::softwareVersions()
{
    return QStringLiteral("Corvana-Scan %1.%2.%3").arg(STATION_VERSION_MAJOR).arg(STATION_VERSION_MINOR).arg(STATION_VERSION_PATCH);
}

// Returns the new image's instance UID, or an empty text when the image could not be created,
// written or registered. Each guarded step logs its failure and the next step still runs.
QString ImageCreation::ImportImage(const QString& path, const QString& name)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("Main ImportImage"));
    QString result;
    bool cursor = false;
    guard.step([&] {
        const QDateTime now = clock();
        // A new study gets new study and series UIDs; otherwise only a new series is started when
        // one is needed. Both use the same now.
        if (study_.needsNewStudy())
            study_.startStudy(NewUID(), NewUID(), now);
        else if (study_.needsNewSeries())
            study_.startSeries(NewUID(), now);
    });
    guard.step([&] {
        // cursor records that the wait cursor was set, so that the end of the method restores it
        // whatever failed in between.
        if (hooks.setWaitCursor) {
            hooks.setWaitCursor(true);
            cursor = true;
        }
        // The image number is advanced before CreateDicomImage reads study_.ImageNumber.
        study_.nextImageNumber();
    });
    ctx_.debug(QStringLiteral("Creating new DICOM image."));

    std::optional<ToolkitImage> image;
    guard.step([&] {
        // The series number passed is always 1.
        image = CreateDicomImage(path, name, study_.ImageNumber, 1, study_.StudyInstanceUID, study_.SeriesInstanceUID);
    });
    ctx_.debug(QStringLiteral("OK"));

    // When creation failed (nullopt), nothing is written and the result stays empty.
    if (image) {
        // The image file and its row come first, both on disk before anything
        // else happens: the journal lets a station stopped in between tell at
        // its next start what to undo. Without both, nothing else happens and
        // the picture waits in the failed folder.
        const ImportJournal journal(ctx_.AppFolder);
        QString file;
        const bool written = guard.step([&] {
            file = UidPath::fileIn(ctx_.settings.ImageStore, image->instanceUid(), QStringLiteral(".dcm"));
            // The journal entry is opened before the write, so an interrupted write can still be
            // traced.
            journal.begin(name, file);
            ctx_.debug(QStringLiteral("Writing file to image directory"));
            image->writeDicom(file, ToolkitImage::implicitLittleEndian());
            ctx_.debug(QStringLiteral("OK"));
        });
        // The row is registered under study_.StudyInstanceUID and the date and time attributes
        // that writeAttributes put into the image.
        const bool registered = written
                                && records_.registerImage(image->instanceUid(), image->attribute(tag::StudyDate),
                                                               image->attribute(tag::StudyTime), study_.StudyInstanceUID,
                                                               image->attribute(tag::ContentTime));
        // On failure the written file is removed and the journal entry closed, so nothing of the
        // image stays in the store.
        if (!registered) {
            if (!file.isEmpty())
                QFile::remove(file);
            journal.end();
        } else {
            // The strip and the viewer read the file again: its pixels are not needed twice.
            image->removeAttribute(tag::PixelData);
            // The current image is saved first, but its returned move is carried out last, after
            // the thumbnail has been created.
            PendingMove pending;
            guard.step([&] {
                if (hooks.saveCurrentImage)
                    pending = hooks.saveCurrentImage();
            });
            guard.step([&] {
                if (hooks.createThumbnailImage)
                    hooks.createThumbnailImage(file);
            });
            // The UID is set before the move step, so a failed move still reports the image as
            // imported.
            result = image->instanceUid();
            guard.step([&] {
                if (!pending.source.isEmpty() && !pending.target.isEmpty())
                    StationFolders::moveReplacing(pending.source, pending.target);
            });
        }
    }
    if (cursor)
        hooks.setWaitCursor(false);
    return result;
}

// Every exception inside the lambda is logged by the guard, and the result is then nullopt.
std::optional<ToolkitImage> ImageCreation::CreateDicomImage(const QString& path, const QString& name, int imageNumber,
                                                            int seriesNumber, const QString& studyUid,
                                                            const QString& seriesUid)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm CreateDicomImage"));
    return guard.orDefault(std::optional<ToolkitImage>(), [&]() -> std::optional<ToolkitImage> {
        ToolkitImage image;
        image.setStudyUid(studyUid);
        image.setSeriesUid(seriesUid);
        image.setInstanceUid(NewUID());

        // The format is normalised: "x.tiff" gives "TIF", "x.jpeg" gives "JPG", and any other
        // suffix is just upper-cased, so "png" gives "PNG".
        QString format = QFileInfo(path).suffix().toUpper();
        if (format == QLatin1String("TIFF"))
            format = QStringLiteral("TIF");
        else if (format == QLatin1String("JPEG"))
            format = QStringLiteral("JPG");

        if (hooks.processEvents)
            hooks.processEvents();
        // Without the hook the preset is looked up with an empty body part name.
        const QString bodypart = hooks.selectedBodypart ? hooks.selectedBodypart() : QString();
        const BodypartPreset preset = BodypartPreset::GetWindowOffset(ctx_.AppFolder, bodypart, ctx_.logger);

        // A missing file is logged and yields no image, without throwing.
        if (!QFileInfo::exists(path)) {
            ctx_.logger.logError(0, QStringLiteral("File does not exists ") + path + QStringLiteral(" (import failed)"),
                                 QStringLiteral("CreateDicomImage"));
            return std::nullopt;
        }
        // A picture with several pages is logged but still imported, using its first page.
        const int pages = image.importPicture(path, format, ctx_.settings.MaxPixels);
        if (pages > 1)
            ctx_.logger.logError(StationError::Explanatory,
                                 QStringLiteral("%1 holds %2 pictures: the first was imported, the others were ignored")
                                     .arg(name, QString::number(pages)),
                                 QStringLiteral("MainForm CreateDicomImage"));
        // Only secondary capture allows colour; CR, DX and MG images are grey.
        if (sopClass(ctx_.MammoViewSelection) != kSecondaryCaptureSopClass)
            image.makeMonochrome();
        // A picture without pixels throws, so the guard logs it and returns nullopt.
        if (image.width() <= 0 || image.height() <= 0)
            throw StationError(StationError::InvalidCall, QStringLiteral("The picture has no pixels: ") + path);

        const int smallest = image.smallestPixelValue();
        const int largest = image.largestPixelValue();
        const double center = initialWindowCenter(smallest, largest, preset.LevelOffset);
        const int width = initialWindowWidth(smallest, largest, preset.WidthOffset);
        // The same center and width are written both to the file and to the display state. The
        // level is rounded with std::nearbyint, which under the default rounding mode takes 480.5
        // to 480.
        image.setAttribute(0x0028, 0x1050, center);
        image.setAttribute(0x0028, 0x1051, width);
        image.display().windowWidth = width;
        image.display().windowLevel = int(std::nearbyint(center));
        // The edge enhancement is stored at a tenth of its preset value, so 15 becomes 1.5.
        image.setAttribute(0x0019, 0x0020, preset.EdgeEnhancement / 10.0);
        image.setAttribute(0x0019, 0x0021, preset.EdgeLength);
        image.setAttribute(0x0019, 0x0022, preset.Rotation);
        image.setAttribute(0x0019, 0x0023, preset.Flip);
        image.restoreDisplayState();

        // A fresh clock() reading is used here, so the acquisition and content times are taken
        // when the attributes are written.
        writeAttributes(image, imageNumber, seriesNumber, clock());
        return image;
    });
}

// Mammography applies only when the buttons are on, MammoMod is 1 and the view is 0 to 3. For
// example, MammoButtons 1, MammoMod 0 and view 2 give the configured class.
QString ImageCreation::sopClass(int view) const
{
    const Settings& s = ctx_.settings;
    const bool mammography = s.MammoButtons != 0 && s.MammoMod == 1 && view >= 0 && view <= 3;
    return mammography ? kMammographySopClass : s.SopClassUid;
}

void ImageCreation::writeClassAttributes(ToolkitImage& image, int view) const
{
    const Settings& s = ctx_.settings;
    const bool mammography = s.MammoButtons != 0 && s.MammoMod == 1 && view >= 0 && view <= 3;
    // Secondary capture receives only its conversion type. Any class other than the one compared
    // next, unless it is mammography, receives nothing more.
    if (sopClass(view) == kSecondaryCaptureSopClass) {
        image.setAttribute(0x0008, 0x0064, QStringLiteral("DI"));  // digitised picture
        return;
    }
    if (sopClass(view) != QLatin1String("1.2.840.10008.5.1.4.1.1.1.1") && !mammography)
        return;
    // Digital X-ray images for presentation: the window in the file applies
    // to values that are linear in the exposure, unscaled.
    image.setAttribute(0x0008, 0x0008, QStringLiteral("ORIGINAL\\PRIMARY"));
    image.setAttribute(0x0008, 0x0068, QStringLiteral("FOR PRESENTATION"));
    image.setAttribute(0x0028, 0x1040, QStringLiteral("LIN"));
    image.setAttribute(0x0028, 0x1041, 1);
    image.setAttribute(0x0028, 0x1052, 0);
    image.setAttribute(0x0028, 0x1053, 1);
    image.setAttribute(0x0028, 0x1054, QStringLiteral("US"));
    image.setAttribute(0x2050, 0x0020, QStringLiteral("IDENTITY"));
    image.setAttribute(0x0028, 0x2110, QStringLiteral("00"));
    image.setAttribute(0x0028, 0x0301, QStringLiteral("NO"));
    image.setAttribute(0x0018, 0x7004, QString());
    // The pixel spacing, if present, is copied to the detector-plane spacing attribute.
    if (const QString spacing = image.attribute(0x0028, 0x0030); !spacing.isEmpty())
        image.setAttribute(0x0018, 0x1164, spacing);
    image.setAttribute(0x0040, 0x0555, QString());  // acquisition context: none recorded
    // Image Laterality carries the side here; the series-level one must then be absent.
    image.removeAttribute(0x0020, 0x0060);
    // A view outside 0 to 3 has no side, so "U" is written. Views 0 to 3 received their laterality
    // in writeAttributes, but only when the mammography buttons are on.
    if (view < 0 || view > 3)
        image.setAttribute(0x0020, 0x0062, QStringLiteral("U"));
    // Writes code value, scheme "SCT" and meaning into item 1 of the given sequence.
    auto code = [&](quint16 group, quint16 element, const QString& value, const QString& meaning) {
        image.setItemAttribute(group, element, 1, 0x0008, 0x0100, value);
        image.setItemAttribute(group, element, 1, 0x0008, 0x0102, QStringLiteral("SCT"));
        image.setItemAttribute(group, element, 1, 0x0008, 0x0104, meaning);
    };
    if (!mammography) {
        image.setAttribute(0x0018, 0x1508, QString());
        // The region code is derived from the body part written earlier. With no code found, the
        // attribute is kept present but empty.
        const AnatomicRegionCodes::Code region = AnatomicRegionCodes::forBodypart(image.attribute(0x0018, 0x0015));
        if (region.value.isEmpty())
            image.setAttribute(0x0008, 0x2218, QString());
        else
            code(0x0008, 0x2218, region.value, region.meaning);
        return;
    }
    image.setAttribute(0x0018, 0x1508, QStringLiteral("MAMMOGRAPHIC"));
    image.setAttribute(0x0040, 0x0318, QStringLiteral("BREAST"));
    code(0x0008, 0x2218, QStringLiteral("76752008"), QStringLiteral("Breast"));
    const bool craniocaudal = view == 0 || view == 1;
    code(0x0054, 0x0220, craniocaudal ? QStringLiteral("399162004") : QStringLiteral("399368009"),
         craniocaudal ? QStringLiteral("cranio-caudal") : QStringLiteral("medio-lateral oblique"));
    // The modifier is written present but empty, inside the same item as the view code.
    image.setItemAttribute(0x0054, 0x0220, 1, 0x0054, 0x0222, QString());
}

// The text limits are 16 characters for the accession number and 64 for the description and the
// institution.
void ImageCreation::writeAttributes(ToolkitImage& image, int imageNumber, int seriesNumber, const QDateTime& now) const
{
    const Settings& s = ctx_.settings;
    image.setPatientName(panel_.value(PatientPanel::LastName), panel_.value(PatientPanel::FirstName));
    image.setAttribute(0x0010, 0x0020, panel_.value(PatientPanel::PatientID));
    image.setAttribute(0x0010, 0x0030, DicomText::date(panel_.value(PatientPanel::BirthDate)));
    // The sex is trimmed, cut to one letter and upper-cased, so " m " becomes "M".
    image.setAttribute(0x0010, 0x0040, panel_.value(PatientPanel::Sex).trimmed().left(1).toUpper());
    // Accession Number must be present, empty or not, for a valid study.
    image.setAttribute(0x0008, 0x0050, panel_.value(PatientPanel::AccessionNumber).left(16));
    // Present though empty when no body part was chosen: CR and DX images need it.
    image.setAttribute(tag::BodyPartExamined, DicomText::codeString(panel_.value(PatientPanel::BodyPart)));
    if (const QString v = panel_.value(PatientPanel::StudyDescription); !v.isEmpty())
        image.setAttribute(0x0008, 0x1030, v.left(64));

    const QString time = DateTexts::dicomTime(now.time());
    // This is the configured class; it is replaced by the mammography class further down when that
    // case applies.
    image.setAttribute(0x0008, 0x0016, s.SopClassUid);
    image.setAttribute(0x0008, 0x0020, study_.StudyDate);
    image.setAttribute(0x0008, 0x0021, study_.SeriesDate);
    // The acquisition and content dates are the study date, while their times (the 0x0032 and
    // 0x0033 lines below) are the time of this call.
    image.setAttribute(0x0008, 0x0022, study_.StudyDate);
    image.setAttribute(0x0008, 0x0023, study_.StudyDate);
    image.setAttribute(0x0008, 0x0030, study_.StudyTime);
    image.setAttribute(0x0008, 0x0031, study_.SeriesTime);
    image.setAttribute(0x0008, 0x0032, time);
    image.setAttribute(0x0008, 0x0033, time);
    image.setAttribute(tag::Modality, DicomText::codeString(s.ImageModality));
    image.setAttribute(0x0008, 0x0080, s.Institution.left(64));
    image.setAttribute(0x0010, 0x1020, QString());
    image.setAttribute(0x0010, 0x1030, QString());
    image.setAttribute(0x0010, 0x2180, QString());
    image.setAttribute(0x0010, 0x21B0, QString());
    image.setAttribute(0x0018, 0x1000, QString());
    image.setAttribute(0x0018, 0x1020, softwareVersions());
    image.setAttribute(0x0020, 0x0011, seriesNumber);
    // The image number is written to both attributes.
    image.setAttribute(0x0020, 0x0012, imageNumber);
    image.setAttribute(0x0020, 0x0013, imageNumber);
    // Present though unknown: archives and validators insist on these.
    for (const auto& [group, element] : {std::pair<quint16, quint16>{0x0008, 0x0070}, {0x0008, 0x0090}, {0x0020, 0x0010},
                                         {0x0020, 0x0020}, {0x0020, 0x0060}, {0x0018, 0x5101}})
        image.setAttribute(group, element, QString());

    const int view = ctx_.MammoViewSelection;
    // With the buttons on but MammoMod other than 1, the view and side are still written, while
    // the class and modality stay as configured.
    if (s.MammoButtons != 0 && view >= 0 && view <= 3) {
        if (s.MammoMod == 1) {
            image.setAttribute(0x0008, 0x0016, kMammographySopClass);
            image.setAttribute(0x0008, 0x0060, QStringLiteral("MG"));
        }
        image.setAttribute(0x0018, 0x5101, QString::fromLatin1(kMammoViews[view].position));
        image.setAttribute(0x0020, 0x0060, QString::fromLatin1(kMammoViews[view].laterality));
        image.setAttribute(0x0020, 0x0062, QString::fromLatin1(kMammoViews[view].laterality));
    }
    // Called last, because it reads the body part and pixel spacing written above and may remove
    // the laterality set here.
    writeClassAttributes(image, view);
}

}  // namespace station
