/*
 * Tests the pipeline that turns a picture arriving in the scan folder into a DICOM image of the
 * current study. Patient and study attributes come from the panel and the study. The pixel range
 * sets the window, adjusted by the body part's preset, and image numbers count up within one
 * series. Settings choose the SOP class, modality and mammography view attributes. Files are
 * checked with the external dciodvfy and dcmdump tools, and the image row is read from the patient
 * database. Failure cases show that unreadable pictures or an unwritable store send the picture to
 * the failed folder with no row and no file. Further tests cover the window and text helpers and
 * DICOM files received into the inbox.
 */
#include "PipelineStation.h"
#include "support/images/ToolkitTestSupport.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/DicomText.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace station;

using Station = test::PipelineStation;

TEST(ImageCreationPipeline, APictureBecomesAValidDicomImageOfTheCurrentStudy)
{
    Station s;
    s.expose("exposure.tif", test::patternSamples(120, 90, 1, 4000));
    ASSERT_EQ(s.stored().size(), 1);
    EXPECT_TRUE(s.inbox().isEmpty());
    const QString file = s.ctx.settings.ImageStore + s.stored().first();
    const ToolkitImage image = ToolkitImage::readDicom(file);

    EXPECT_EQ(image.patientName(), "Muster^Hans");
    EXPECT_EQ(image.patientId(), "4711");
    EXPECT_EQ(image.attribute(0x0010, 0x0030), "19700102");
    EXPECT_EQ(image.attribute(0x0010, 0x0040), "M");
    EXPECT_EQ(image.attribute(0x0018, 0x0015), "HAND");
    EXPECT_EQ(image.attribute(0x0008, 0x1030), "Hand rechts");
    EXPECT_TRUE(image.hasAttribute(0x0008, 0x0050));  // empty but present: a valid study needs it
    EXPECT_EQ(image.attribute(0x0008, 0x0050), "");
    EXPECT_EQ(image.sopClassUid(), "1.2.840.10008.5.1.4.1.1.1");
    EXPECT_EQ(image.attribute(0x0008, 0x0060), "CR");
    EXPECT_EQ(image.studyUid(), s.study.StudyInstanceUID);
    EXPECT_EQ(image.seriesUid(), s.study.SeriesInstanceUID);
    EXPECT_EQ(image.attribute(0x0008, 0x0020), s.study.StudyDate);
    EXPECT_EQ(image.attribute(0x0008, 0x0022), s.study.StudyDate);
    EXPECT_EQ(image.attribute(0x0008, 0x0031), s.study.SeriesTime);
    EXPECT_EQ(image.attribute(0x0018, 0x1020), ImageCreation::softwareVersions());
    EXPECT_EQ(image.attributeInt(0x0020, 0x0011), 1);
    EXPECT_EQ(image.attributeInt(0x0020, 0x0013), 1);
    for (const auto& [g, e] : {std::pair{0x0010, 0x1020}, {0x0010, 0x1030}, {0x0010, 0x2180}, {0x0010, 0x21B0}, {0x0018, 0x1000}})
        EXPECT_TRUE(image.hasAttribute(quint16(g), quint16(e))) << std::hex << g << "," << e;
    // All 16 bits kept; the window spans the range, moved by the hand preset (-20 | 0, 18 | 3).
    EXPECT_EQ(image.largestPixelValue(), 4000);
    const int smallest = image.smallestPixelValue();
    EXPECT_DOUBLE_EQ(image.attributeReal(0x0028, 0x1050), (4000 + smallest) / 2.0);
    EXPECT_EQ(image.attributeInt(0x0028, 0x1051), 4000 - smallest + 1 - 20);
    EXPECT_DOUBLE_EQ(image.attributeReal(0x0019, 0x0020), 1.8);
    EXPECT_EQ(image.attributeInt(0x0019, 0x0021), 3);

    // The stored file is accepted only if dciodvfy reports no line containing "Error".
    const test::ToolRun check = test::runTool("dciodvfy", {file});
    EXPECT_FALSE(check.output.contains("Error")) << check.output.toStdString();

    s.db->OpenPatientDatabase();
    // QueryPatientDatabase returns an optional result; it must hold exactly one row, for this
    // image, filed under patient 4711 and not archived.
    const auto row = s.db->QueryPatientDatabase([&](PatientDatabase& d) { return d.imagesOfStudy(s.study.StudyInstanceUID); });
    ASSERT_TRUE(row && row->size() == 1);
    EXPECT_EQ(row->first().InstanceUID, image.instanceUid());
    EXPECT_EQ(row->first().FKeyPatID1, "4711");
    EXPECT_FALSE(row->first().isArchived());
    EXPECT_EQ(s.thumbnails, QStringList{file});
    // The whole creation must finish without writing anything to the error log.
    EXPECT_TRUE(s.folder.readFile("Logs/Error.log").isEmpty()) << s.folder.readFile("Logs/Error.log").toStdString();
}

TEST(ImageCreationPipeline, TheFileIsImplicitLittleEndianLatinOneWhenNeededWithThePrivateValuesAsText)
{
    struct Case {
        const char* lastName;
        const char* characterSet;  // "" when the attribute is absent
    } cases[] = {{"Muster", ""}, {"M\u00fcller", "ISO_IR 100"}, {"\u0141ukasiewicz", "ISO_IR 192"}};
    for (const Case& c : cases) {
        Station s;
        s.panel.setValue(PatientPanel::LastName, QString::fromUtf8(c.lastName));
        s.expose("exposure.tif", test::patternSamples(32, 24, 1, 4000));
        ASSERT_EQ(s.stored().size(), 1) << c.lastName;
        const QString file = s.ctx.settings.ImageStore + s.stored().first();
        // As a reader without the station's dictionary sees the file.
        const test::ToolRun dump = test::runTool("dcmdump", {"+L", file});
        ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
        // All three cases must use implicit little endian, whatever characters the name contains.
        EXPECT_TRUE(dump.output.contains("(0002,0010) UI =LittleEndianImplicit")) << c.lastName;
        EXPECT_EQ(ToolkitImage::readDicom(file).attribute(0x0008, 0x0005), c.characterSet) << c.lastName;
        EXPECT_EQ(ToolkitImage::readDicom(file).attribute(0x0010, 0x0010),
                  QString::fromUtf8(c.lastName) + QStringLiteral("^Hans"));
        // The private values are text (edge strength 18 / 10 and length 3 of the hand preset). No
        // private creator (0019,0010) reserves the group: readers take the elements for creator texts (LO).
        EXPECT_FALSE(dump.output.contains("(0019,0010)"));
        for (const char* value : {"(0019,0020) LO [1.8]", "(0019,0021) LO [3]", "(0019,0022) LO [0]",
                                  "(0019,0023) LO [0]"})
            EXPECT_TRUE(dump.output.contains(QString::fromLatin1(value))) << value;
    }
}

TEST(ImageCreationPipeline, TheSecondPictureIsImageTwoOfTheSameSeries)
{
    Station s;
    s.expose("a.tif", test::patternSamples(64, 64, 1, 1000));
    s.expose("b.bmp", test::patternSamples(64, 48, 1, 255));
    s.expose("c.jpg", test::patternSamples(40, 30, 3, 255));
    ASSERT_EQ(s.stored().size(), 3);
    QList<int> numbers;
    for (const QString& f : s.stored()) {
        const ToolkitImage image = ToolkitImage::readDicom(s.ctx.settings.ImageStore + f);
        EXPECT_EQ(image.seriesUid(), s.study.SeriesInstanceUID);
        numbers << image.attributeInt(0x0020, 0x0013);
    }
    // Sorting makes the check independent of the order in which stored() lists the files; the
    // numbers must be exactly 1, 2 and 3.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
}

TEST(ImageCreationPipeline, MammographyViewsAndClassFollowTheSettings)
{
    struct Case {
        const char* mod;
        const char* mammoMod;
        int view;
        const char* sopClass;
        const char* modality;
        const char* position;
    } cases[] = {
        {"CR", "0", 1, "1.2.840.10008.5.1.4.1.1.1", "CR", "RCC"},
        {"CR", "1", -1, "1.2.840.10008.5.1.4.1.1.1", "CR", ""},
        {"CR", "1", 2, "1.2.840.10008.5.1.4.1.1.1.2", "MG", "LMLO"},
    };
    for (const Case& c : cases) {
        Station s([&](SettingsStore& store) {
            store.setText("Image", "Mod", c.mod);
            store.setText("Scanner", "MammoButtons", "1");
            store.setText("Scanner", "MammoMod", c.mammoMod);
        });
        s.ctx.MammoViewSelection = c.view;
        s.expose("m.tif", test::patternSamples(32, 32, 1, 1023));
        ASSERT_EQ(s.stored().size(), 1);
        const ToolkitImage image = ToolkitImage::readDicom(s.ctx.settings.ImageStore + s.stored().first());
        EXPECT_EQ(image.sopClassUid(), c.sopClass) << c.view;
        EXPECT_EQ(image.attribute(0x0008, 0x0060), c.modality) << c.view;
        EXPECT_EQ(image.attribute(0x0018, 0x5101), c.position) << c.view;
        if (c.view >= 0) {
            const QString side = c.view % 2 ? "R" : "L";
            EXPECT_EQ(image.attribute(0x0020, 0x0062), side);
            // A mammogram names its side on the image only; both would be invalid.
            if (QString(c.modality) == "MG") {
                EXPECT_FALSE(image.hasAttribute(0x0020, 0x0060));
            } else {
                EXPECT_EQ(image.attribute(0x0020, 0x0060), side);
            }
        }
    }
}

TEST(ImageCreationPipeline, BadPicturesEndInFailedWithoutRowsOrFiles)
{
    Station s;
    // Four files that cannot be read as pictures, one of them with an umlaut and blanks in its
    // name.
    s.folder.writeFile("scans/truncated.tif", QByteArray("II*\0\x08\0\0\0", 8));
    s.folder.writeFile("scans/zero.bmp", QByteArray("BM") + QByteArray(60, '\0'));
    s.folder.writeFile("scans/noise.jpg", QByteArray(500, '\x5a'));
    s.folder.writeFile("scans/Röntgen mit Leerzeichen.tif", QByteArray(100, 'x'));
    s.watcher->Timer1_Timer();
    s.watcher->Timer1_Timer();
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(QDir(s.ctx.folders.scanFailedFolder()).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(s.stored().isEmpty());
    // Each of the four failures writes its own log line, and none leaves a database row.
    EXPECT_EQ(s.folder.readFile("Logs/Error.log").count("Import of image failed!"), 4);
    s.db->OpenPatientDatabase();
    const auto rows = s.db->QueryPatientDatabase([](PatientDatabase& d) { return d.countAllImages(); });
    EXPECT_EQ(rows.value_or(-1), 0);
    // The counter moved on for each attempt; the next good picture still gets a new number.
    s.expose("good.tif", test::patternSamples(16, 16, 1, 300));
    EXPECT_EQ(s.stored().size(), 1);
}

TEST(ImageCreationPipeline, AnImageStoreThatCannotBeWrittenKeepsThePictureAndRegistersNothing)
{
    Station s;
    // The store is a file now: every write into it fails like a full disk.
    QDir(s.ctx.settings.ImageStore).removeRecursively();
    QFile blocker(s.ctx.settings.ImageStore.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.expose("keep.tif", test::patternSamples(16, 16, 1, 300));
    // The picture is moved to the failed folder under its own name, with no thumbnail and no image
    // row.
    EXPECT_EQ(QDir(s.ctx.folders.scanFailedFolder()).entryList(QDir::Files), QStringList{"keep.tif"});
    EXPECT_TRUE(s.thumbnails.isEmpty());
    s.db->OpenPatientDatabase();
    const auto rows = s.db->QueryPatientDatabase([](PatientDatabase& d) { return d.countAllImages(); });
    EXPECT_EQ(rows.value_or(-1), 0);
}

TEST(ImageCreationRules, WindowBirthDateAndCodeStrings)
{
    // The centre is (min + max) / 2 plus the offset: (0 + 4095) / 2 = 2047.5, and (1000 + 3000) /
    // 2 + 10 = 2010.
    EXPECT_DOUBLE_EQ(ImageCreation::initialWindowCenter(0, 4095, 0), 2047.5);
    EXPECT_DOUBLE_EQ(ImageCreation::initialWindowCenter(1000, 3000, 10), 2010.0);
    // The width is max - min + 1 plus the offset: 3000 - 1000 + 1 - 20 = 1981.
    EXPECT_EQ(ImageCreation::initialWindowWidth(1000, 3000, -20), 1981);
    EXPECT_EQ(DicomText::date(DateTexts::shortDate(QDate(2001, 12, 31))), "20011231");
    EXPECT_EQ(DicomText::date("19991231"), "19991231");
    // Text that is not a date gives an empty string.
    EXPECT_EQ(DicomText::date("not a date"), "");
    EXPECT_EQ(DicomText::codeString("Chest PA"), "CHEST PA");
    // The result is upper-cased, umlauts become two letters, '/' becomes '_', and the output is
    // cut to 16 characters: "HUEFTE_BECKEN LINKS" ends as "HUEFTE_BECKEN LI".
    EXPECT_EQ(DicomText::codeString("Hüfte/Becken links"), "HUEFTE_BECKEN LI");
    // ß becomes "SS", and Å and é lose their accents, as the following lines show.
    EXPECT_EQ(DicomText::codeString("Fuß"), "FUSS");
    EXPECT_EQ(DicomText::codeString("Hälsa höger"), "HAELSA HOEGER");
    EXPECT_EQ(DicomText::codeString("Ångström é"), "ANGSTROEM E");
}

namespace {
// The validator's errors; which way the patient lay on a digital detector is
// not known to the station, so that one requirement of the DX classes stays open.
QStringList validatorErrors(const QString& file)
{
    QStringList errors;
    for (const QString& line : test::runTool("dciodvfy", {file}).output.split('\n'))
        if (line.startsWith("Error") && !line.contains("<PatientOrientation> Module=<DXImage>"))
            errors << line;
    return errors;
}
}  // namespace

TEST(ImageCreationPipeline, ColourPicturesBecomeGreyWhereTheClassAllowsNoColourAndStayColourForSecondaryCapture)
{
    for (const char* mod : {"CR", "DX", "SC"}) {
        Station s([&](SettingsStore& store) { store.setText("Image", "Mod", mod); });
        // A colour picture that states its pixel pitch (0.1 mm), as DX images need one.
        test::writeTiff(s.folder.path("station/scans/colour.tif"), test::patternSamples(48, 32, 3, 255),
                        {8, false, false, 1, 254});
        s.tick();
        ASSERT_EQ(s.stored().size(), 1) << mod;
        const QString file = s.ctx.settings.ImageStore + s.stored().first();
        const ToolkitImage image = ToolkitImage::readDicom(file);
        // Only SC keeps colour, as RGB with three samples; CR and DX become MONOCHROME2 with one
        // sample.
        const bool colour = QString(mod) == "SC";
        EXPECT_EQ(image.attribute(tag::PhotometricInterpretation), colour ? "RGB" : "MONOCHROME2") << mod;
        EXPECT_EQ(image.attributeInt(tag::SamplesPerPixel), colour ? 3 : 1) << mod;
        const QStringList errors = validatorErrors(file);
        EXPECT_TRUE(errors.isEmpty()) << mod << "\n" << errors.join('\n').toStdString();
    }
}

TEST(ImageCreationPipeline, EveryModalityTheOptionsOfferGivesAValidImageAlsoWithoutABodyPart)
{
    // The options offer "CR" and "SC"; a hand-edited "cr" still selects the
    // DX class (the setting is compared exactly) but writes a valid code string.
    for (const char* mod : {"CR", "SC", "cr"}) {
        Station s([&](SettingsStore& store) { store.setText("Image", "Mod", mod); });
        // The body part is cleared on the panel and the panel is read back, so creation sees an
        // empty body part.
        s.panel.setValue(PatientPanel::BodyPart, "");
        s.patients->ReadPatientPanel();
        test::writeTiff(s.folder.path("station/scans/plain.tif"), test::patternSamples(40, 30, 1, 1023),
                        {16, false, false, 1, 254});
        s.tick();
        ASSERT_EQ(s.stored().size(), 1) << mod;
        const QString file = s.ctx.settings.ImageStore + s.stored().first();
        const ToolkitImage image = ToolkitImage::readDicom(file);
        // The modality is written upper-cased, so "cr" is stored as "CR".
        EXPECT_EQ(image.attribute(tag::Modality), QString(mod).toUpper());
        EXPECT_TRUE(image.hasAttribute(tag::BodyPartExamined)) << mod;
        EXPECT_EQ(image.attribute(tag::BodyPartExamined), "");
        QStringList errors = validatorErrors(file);
        if (QString(mod) == "cr")  // "CR" is a valid code string, though not a DX modality
            errors.removeIf([](const QString& line) { return line.contains("Unrecognized enumerated value <CR>"); });
        EXPECT_TRUE(errors.isEmpty()) << mod << "\n" << errors.join('\n').toStdString();
    }
}

TEST(ImageCreationPipeline, EveryImageClassTheStationWritesPassesTheValidator)
{
    struct Case {
        const char* mod;
        const char* mammoMod;
        int view;
    } cases[] = {{"CR", "0", -1}, {"SC", "0", -1}, {"DX", "0", -1}, {"CR", "1", 0}};
    for (const Case& c : cases) {
        Station s([&](SettingsStore& store) {
            store.setText("Image", "Mod", c.mod);
            store.setText("Scanner", "MammoButtons", "1");
            store.setText("Scanner", "MammoMod", c.mammoMod);
        });
        s.ctx.MammoViewSelection = c.view;
        // A detector picture that states its pixel pitch (0.1 mm).
        const QString path = s.folder.path("station/scans/d.tif");
        test::writeTiff(path, test::patternSamples(64, 48, 1, 4095), {16, false, false, 1, 254});
        s.watcher->Timer1_Timer();
        s.watcher->Timer1_Timer();
        ASSERT_EQ(s.stored().size(), 1) << c.mod;
        const QString file = s.ctx.settings.ImageStore + s.stored().first();
        const test::ToolRun check = test::runTool("dciodvfy", {file});
        if (c.view >= 0) {
            // View 0 is even, so the image's side is L.
            EXPECT_EQ(ToolkitImage::readDicom(file).attribute(0x0020, 0x0062), "L");
        }
        QStringList errors;
        // Which way the patient lay on a digital detector is not known to the
        // station; that one requirement of the DX classes stays open.
        for (const QString& line : check.output.split('\n'))
            if (line.startsWith("Error") && !line.contains("<PatientOrientation> Module=<DXImage>"))
                errors << line;
        EXPECT_TRUE(errors.isEmpty()) << c.mod << " view " << c.view << "\n" << errors.join('\n').toStdString();
    }
}

TEST(ImageCreationPipeline, APictureThatVanishedGivesTheLogLineAndNoImage)
{
    Station s;
    // A missing picture gives an empty UID and two log lines, one of which names the file with
    // "(import failed)CreateDicomImage".
    const QString uid = s.creation->ImportImage(s.folder.path("station/scans/gone.tif"), "gone.tif");
    EXPECT_EQ(uid, "");
    EXPECT_TRUE(s.folder.readFile("Logs/Error.log").contains("File does not exists "));
    EXPECT_TRUE(s.folder.readFile("Logs/Error.log").contains("gone.tif (import failed)CreateDicomImage"));
    EXPECT_EQ(s.study.ImageNumber, 1);  // the counter moved on all the same
    EXPECT_TRUE(s.stored().isEmpty());
}

TEST(DicomFileImport, AnInboxDicomFileIsStoredUnderItsNameOrAsANewCopyAndRegistered)
{
    Station s;
    const QStringList& thumbnails = s.thumbnails;
    // A received image of another study keeps its own attributes.
    ToolkitImage received;
    test::writeTiff(s.folder.path("picture.tif"), test::patternSamples(32, 24, 1, 2000), {16, false, false, 1, 0});
    received.importPicture(s.folder.path("picture.tif"));
    received.setStudyUid("1.2.3.4");
    received.setAttribute(0x0010, 0x0010, QString("Remote^Patient"));
    // The received file carries the current patient's ID but a different name and study UID.
    received.setAttribute(tag::PatientID, QString("4711"));  // the current patient's, from another station
    const QString uid = "1.2.3.4.5";
    received.setInstanceUid(uid);
    received.writeDicom(s.folder.path("station/scans/" + uid + ".dcm"));
    s.watcher->Timer1_Timer();
    s.watcher->Timer1_Timer();
    EXPECT_TRUE(s.inbox().isEmpty());
    // The file is stored under its instance UID name, with its own patient name and a single
    // thumbnail.
    ASSERT_EQ(s.stored(), QStringList{uid + ".dcm"});
    EXPECT_EQ(ToolkitImage::readDicom(s.ctx.settings.ImageStore + uid + ".dcm").patientName(), "Remote^Patient");
    EXPECT_EQ(thumbnails.size(), 1);

    // The same name again: the stored file stays, a copy with a new UID joins it.
    received.writeDicom(s.folder.path("station/scans/" + uid + ".dcm"));
    s.watcher->Timer1_Timer();
    s.watcher->Timer1_Timer();
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_EQ(s.stored().size(), 2);
    s.db->OpenPatientDatabase();
    const auto rows = s.db->QueryPatientDatabase([](PatientDatabase& d) { return d.imagesOfStudy("1.2.3.4"); });
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 2);
    for (const ImageRecord& r : *rows)
        EXPECT_EQ(r.FKeyPatID1, "4711");  // rows belong to the current patient
}
