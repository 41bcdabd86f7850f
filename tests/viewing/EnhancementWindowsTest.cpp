/*
 * Tests the image-processing preview window and the body-part presets form on a station prepared
 * with shipped data. WindowStation sets up settings, folders, the language texts, presets for
 * Hand, Knee and Default, and the enhancement parameter files. Its presets helper builds a
 * PresetsForm whose information messages are collected in shown. ImgProcPreview computes three
 * enhanced versions and writes the chosen one to the scan folder. PresetsForm reads and writes
 * defaultwl.ini presets, gives the mouse tool back when closed and refuses body-part names that
 * reach outside their own folder.
 */
#include "core/SettingsPersistence.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/NewUID.h"
#include "enhancement/EnhancementParameters.h"
#include "support/TestStation.h"
#include "support/images/TestImages.h"
#include "viewing/widgets/ImgProcPreview.h"
#include "viewing/widgets/PresetsForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace station;

namespace {

// A station with the language database of the given language, the shipped
// Hand parameters and presets of "Hand", "Knee" and "Default".
struct WindowStation {
    test::TestStation folder;
    StationContext& ctx = folder.context();
    QStringList shown;

    explicit WindowStation(int language = 1)
    {
        // Settings load first because ImageStore, which the start folders need, comes from them.
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        ctx.folders.createStartFolders(ctx.settings.ImageStore);
        QDir().mkpath(ctx.AppFolder + "/GUI");
        // The texts for the chosen language come from the built guilang.dat, so the file must be
        // copied before setUpTexts.
        QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", ctx.AppFolder + "/GUI/guilang.dat");
        ctx.setUpTexts(language);
        const QString shipped = test::sourceFolder() + "/data/station";
        // Default gets a copy of the Hand preset. Skull, although offered by presets(), gets no
        // folder, so tests can reach the missing-preset path.
        for (const QString part : {"Hand", "Knee", "Default"}) {
            QDir().mkpath(ctx.folders.lutFolder() + "/" + part);
            QFile::copy(shipped + "/LUT/" + (part == "Default" ? "Hand" : part) + "/defaultwl.ini",
                        ctx.folders.lutFolder() + "/" + part + "/defaultwl.ini");
        }
        // There are three enhancement strengths, each with a global file and a Hand-specific file.
        for (int s = 0; s < 3; ++s) {
            QFile::copy(shipped + "/" + EnhancementParameters::globalFileName(s),
                        ctx.AppFolder + "/" + EnhancementParameters::globalFileName(s));
            QFile::copy(shipped + "/LUT/Hand/" + EnhancementParameters::parameterFileName(s),
                        ctx.folders.lutFolder() + "/Hand/" + EnhancementParameters::parameterFileName(s));
        }
    }

    // Bone-like structures: a bright bar with fine lines on a soft gradient.
    static ToolkitImage image(const QString& rawName = {})
    {
        ToolkitImage image = test::greyImage(240, 300, [](int x, int y) {
            // The gradient rises 4 per column, the bar between x 81 and 159 adds 1500, and every
            // other band of six rows adds 120, giving edges at several scales.
            return 800 + x * 4 + ((x > 80 && x < 160) ? 1500 : 0) + ((y / 6) % 2 ? 120 : 0);
        });
        image.setStudyUid(NewUID());
        image.setSeriesUid(NewUID());
        image.setInstanceUid(NewUID());
        // With a raw name set, the preview looks for the raw file of that name and warns when it
        // is missing.
        if (!rawName.isEmpty())
            image.setAttribute(tag::DetectorRawFileName, rawName);
        return image;
    }

    QStringList presetLines(const QString& part) const
    {
        // The file ends with CR LF, so splitting leaves an empty last element, which is removed.
        QStringList lines = QString::fromUtf8(folder.readFile("LUT/" + part + "/defaultwl.ini")).split("\r\n");
        lines.removeLast();
        return lines;
    }

    PresetsForm* presets(int rememberedTool = 0)
    {
        // Skull is offered in the list but has no preset folder.
        auto* form = new PresetsForm(ctx.logger, ctx.store, ctx.settings, ctx.texts.get(), ctx.messages,
                                     ctx.identity.ApplicationTitle, ctx.AppFolder, {"Hand", "Knee", "Skull"},
                                     rememberedTool);
        // Information messages are collected instead of shown in a box, so tests can count them
        // without blocking.
        form->showInformation = [this](const QString& text) { shown << text; };
        return form;
    }
};

// Pictures for a person to look at: STATION_GRAB_DIR=/some/folder.
void grabFor(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("STATION_GRAB_DIR");
    // Without STATION_GRAB_DIR, nothing is written.
    if (!folder.isEmpty())
        window->grab().save(folder + "/" + name + ".png");
}

}  // namespace

TEST(ImgProcPreview, ShowsThreeDifferentResultsAndAppliesTheChosenOne)
{
    // Each of language 0, 1 and 2 gets a fresh station, so texts and stored positions do not carry
    // over between rounds.
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        WindowStation station(language);
        ImgProcPreview preview(station.ctx.logger, station.ctx.store, station.ctx.settings, station.ctx.folders,
                               station.ctx.texts.get(), station.ctx.messages, "Corvana-Scan", WindowStation::image(),
                               "Hand", {"Soft", "Medium", "Strong"});
        QSignalSpy finished(&preview.preview(), &EnhancementPreview::finished);
        preview.show();
        // The three results arrive asynchronously. The test waits up to 20 seconds for finished,
        // then lets queued updates reach the viewers.
        ASSERT_TRUE(finished.wait(20000));
        QCoreApplication::processEvents();
        std::vector<QImage> panels;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(preview.resultViewers[i]->imageCount(), 1);
            EXPECT_TRUE(preview.applyButtons[i]->isEnabled());
            panels.push_back(preview.resultViewers[i]->grab().toImage());
        }
        // Different strengths must give visibly different panels; only neighbouring panels are
        // compared.
        EXPECT_NE(panels[0], panels[1]);
        EXPECT_NE(panels[1], panels[2]);
        EXPECT_EQ(preview.applyButtons[0]->text(), QStringList({"Weich übernehmen", "Apply soft", "Använd mjuk"})[language]);
        grabFor(&preview, QStringLiteral("ImgProcPreview-%1").arg(language));

        QSignalSpy applied(&preview, &ImgProcPreview::applied);
        // Applying the middle result writes exactly that result to the scan folder under its
        // instance UID, and its button turns into a disabled OK.
        QTest::mouseClick(preview.applyButtons[1], Qt::LeftButton);
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(preview.applyButtons[1]->text(), "OK");
        EXPECT_FALSE(preview.applyButtons[1]->isEnabled());
        EXPECT_EQ(QDir(station.ctx.folders.scanFolder()).entryList(QDir::Files),
                  QStringList{preview.preview().result(1).instanceUid() + ".dcm"});
        preview.close();
        // Closing the window stores its position.
        EXPECT_FALSE(station.ctx.store.text("Position", "ImageProcessingForm", "").isEmpty());
    }
}

TEST(ImgProcPreview, WarnsWithMessage55WhenTheRawFileIsMissing)
{
    WindowStation station;
    ImgProcPreview preview(station.ctx.logger, station.ctx.store, station.ctx.settings, station.ctx.folders,
                           station.ctx.texts.get(), station.ctx.messages, "Corvana-Scan",
                           WindowStation::image("detector-9"), "Hand", {});
    QStringList warnings;
    preview.showWarning = [&](const QString& text) { warnings << text; };
    preview.show();
    // The warning arrives asynchronously, hence the polling compare.
    QTRY_COMPARE(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), station.ctx.messages.text(55));
    EXPECT_FALSE(warnings.first().isEmpty());
    // No result is computed once the raw file is missing.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(preview.resultViewers[i]->imageCount(), 0);
}

TEST(PresetsForm, LoadsTheStoredBodyPartAndSavesSevenLinesThroughTheWriter)
{
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        WindowStation station(language);
        // Index 1 of Hand, Knee, Skull.
        station.ctx.settings.BodypartIndex = 1;
        PresetsForm* form = station.presets();
        form->show();
        EXPECT_EQ(form->bodypartBox->currentText(), "Knee");
        EXPECT_EQ(form->widthOffsetEdit->text(), "-20");  // the shipped knee preset: -20 | 0, 15 | 3
        EXPECT_EQ(form->edgeStrengthSlider->value(), 15);
        EXPECT_EQ(form->edgeLengthSlider->value(), 3);
        EXPECT_EQ(form->windowTitle(), QStringList({"Bildvorgaben", "Image presets", "Bildinställningar"})[language]);
        grabFor(form, QStringLiteral("PresetsForm-%1").arg(language));

        // Letters are not taken by the offsets; "-12" is.
        form->widthOffsetEdit->clear();
        // The offset field accepts only digits and a minus sign.
        QTest::keyClicks(form->widthOffsetEdit, "a-1b2");
        EXPECT_EQ(form->widthOffsetEdit->text(), "-12");
        // The rotation list is not typed into, but Tab still moves on.
        QTest::keyClicks(form->rotationBox, "2");
        EXPECT_EQ(form->rotationBox->currentIndex(), 0);
        QApplication::setActiveWindow(form);
        form->rotationBox->setFocus();
        QTest::keyClick(form->rotationBox, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->flipBox);
        form->rotationBox->setCurrentIndex(1);  // 90°
        form->flipBox->setCurrentIndex(2);
        form->autoFilterBox->setCurrentIndex(3);
        // Lines five to seven hold rotation 1, flip 2 and auto filter 3, the same positions
        // GetWindowOffset reads.
        QTest::mouseClick(form->saveButton, Qt::LeftButton);
        const QStringList lines = station.presetLines("Knee");
        EXPECT_EQ(lines, (QStringList{"-12 | 0", "15 | 3", " 3 ", " 2 ", " 1 ", " 2 ", " 3 "}));
        const QByteArray first = station.folder.readFile("LUT/Knee/defaultwl.ini");
        QTest::mouseClick(form->saveButton, Qt::LeftButton);
        // A second save writes the same bytes, and the save button stays usable.
        EXPECT_EQ(station.folder.readFile("LUT/Knee/defaultwl.ini"), first);
        EXPECT_TRUE(form->saveButton->isEnabled());
        form->close();
        QCoreApplication::processEvents();
    }
}

TEST(PresetsForm, PicksWithMessage25ForMissingPresetsAndAnIndexBeyondTheListSelectsTheFirst)
{
    WindowStation station;
    // BodypartIndex 3 lies past the last of three entries, so the first entry is chosen without
    // any message.
    station.ctx.settings.BodypartIndex = 3;  // three entries
    PresetsForm* form = station.presets();
    EXPECT_EQ(form->bodypartBox->currentIndex(), 0);
    EXPECT_TRUE(station.shown.isEmpty());
    EXPECT_EQ(form->edgeStrengthSlider->value(), 18);  // the hand

    // "Skull" has no folder: message 25, the "Default" preset instead.
    QFile::copy(test::sourceFolder() + "/data/station/LUT/Knee/defaultwl.ini", station.ctx.folders.lutFolder() + "/x");
    QFile::remove(station.ctx.folders.lutFolder() + "/Default/defaultwl.ini");
    QFile::copy(test::sourceFolder() + "/data/station/LUT/Skull/defaultwl.ini",
                station.ctx.folders.lutFolder() + "/Default/defaultwl.ini");
    // Setting the index alone does not load a preset, so activated is emitted as a user's choice
    // would emit it.
    form->bodypartBox->setCurrentIndex(2);
    emit form->bodypartBox->activated(2);
    EXPECT_EQ(station.shown, QStringList{station.ctx.messages.text(25)});
    EXPECT_EQ(form->widthOffsetEdit->text(), "-60");  // the skull's values, stored as "Default"
    // The choice is kept both in settings and in the store's Default section.
    EXPECT_EQ(station.ctx.settings.BodypartIndex, 2);
    EXPECT_EQ(station.ctx.store.text("Default", "BodypartIndex", ""), "2");

    // Without a "Default" preset either: message 25 twice, the controls keep their values.
    QFile::remove(station.ctx.folders.lutFolder() + "/Default/defaultwl.ini");
    // With neither the part's preset nor the Default one present, message 25 is shown once for
    // each, making three in all.
    emit form->bodypartBox->activated(2);
    EXPECT_EQ(station.shown.size(), 3);
    EXPECT_EQ(form->widthOffsetEdit->text(), "-60");
    delete form;
}

TEST(PresetsForm, HandsTheMouseToolBackAndAnnouncesADeletedBodyPart)
{
    WindowStation station;
    // Mouse tool 8 is the one in use before the form opens.
    PresetsForm* form = station.presets(8);
    QSignalSpy tools(form, &PresetsForm::mouseToolChanged);
    QSignalSpy removed(form, &PresetsForm::bodypartRemoved);
    form->show();
    ASSERT_EQ(tools.size(), 1);
    // Opening switches to the region tool, and closing must give back 8.
    EXPECT_EQ(tools.last().first().toInt(), PresetsForm::RegionToolWhileOpen);

    form->bodypartBox->setCurrentIndex(1);
    // Deleting the Knee entry removes its folder, announces index 1 and drops the entry from the
    // list.
    form->deleteBodypart();
    EXPECT_FALSE(QDir(station.ctx.folders.lutFolder() + "/Knee").exists());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first().toInt(), 1);
    EXPECT_EQ(form->bodypartBox->count(), 2);
    EXPECT_FALSE(form->deleteButton->isVisible());

    QTest::mouseClick(form->closeButton, Qt::LeftButton);
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools.last().first().toInt(), 8);
    EXPECT_FALSE(station.ctx.store.text("Position", "PresetsForm", "").isEmpty());
}

TEST(PresetsForm, DeletesAndSavesOnlyInsideTheBodyPartsOwnFolder)
{
    // Body-part names come from a settings file: one that reaches another
    // folder is refused with a log line, and a linked folder loses its link, not
    // what it links to.
    WindowStation station;
    const QString lut = station.ctx.folders.lutFolder();
    QTemporaryDir outside;
    QFile(outside.filePath("keep.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.path(), lut + "/Linked"));
    // Names at index 1 to 3 each point out of their own folder. The loop removes each one after
    // testing it, so index 1 always holds the next name.
    const QStringList names{"Hand", "..", "../LUT", "Hand/..", "Linked"};
    auto* form = new PresetsForm(station.ctx.logger, station.ctx.store, station.ctx.settings, station.ctx.texts.get(),
                                 station.ctx.messages, "Corvana-Scan", station.ctx.AppFolder, names, 0);
    form->showInformation = [](const QString&) {};
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        form->bodypartBox->setCurrentIndex(1);
        form->deleteBodypart();
        form->save();
        // A refused name stays in the list, the Hand preset is kept, and no defaultwl.ini appears
        // in the application or LUT folder.
        EXPECT_EQ(form->bodypartBox->itemText(1), names[i]);
        form->bodypartBox->removeItem(1);
        EXPECT_TRUE(QFile::exists(lut + "/Hand/defaultwl.ini"));
        EXPECT_FALSE(QFile::exists(station.ctx.AppFolder + "/defaultwl.ini"));
        EXPECT_FALSE(QFile::exists(lut + "/defaultwl.ini"));
    }
    // Only the three delete attempts are logged under this name.
    EXPECT_EQ(station.folder.readFile("Logs/Error.log").count("PresetsForm cmdDelete_Click"), 3);

    form->bodypartBox->setCurrentIndex(1);  // "Linked"
    // Deleting the linked entry removes the link itself, while the file in the linked folder
    // remains.
    form->deleteBodypart();
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.txt")));
    EXPECT_FALSE(QFileInfo(lut + "/Linked").isSymLink());
    EXPECT_EQ(form->bodypartBox->count(), 1);
    delete form;
}

TEST(PresetsForm, EveryWayOfClosingHandsTheMouseToolBackAndKeepsThePlace)
{
    const struct {
        const char* way;
        std::function<void(PresetsForm*)> close;
    } ways[] = {
        {"Close button", [](PresetsForm* f) { QTest::mouseClick(f->closeButton, Qt::LeftButton); }},
        {"Escape key", [](PresetsForm* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"close box", [](PresetsForm* f) { f->close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        WindowStation station;
        // A QPointer turns null once the form is deleted, which shows that closing deletes it.
        QPointer<PresetsForm> form = station.presets(8);
        QSignalSpy tools(form.data(), &PresetsForm::mouseToolChanged);
        form->show();
        form->move(40, 30);
        w.close(form);
        QCoreApplication::processEvents();
        // Deletion is deferred, so posted DeferredDelete events are sent before checking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());  // deleted once closed
        ASSERT_EQ(tools.size(), 2);
        EXPECT_EQ(tools.last().first().toInt(), 8);
        // Whatever the way of closing, the stored position text begins with 600,450,.
        EXPECT_TRUE(station.ctx.store.text("Position", "PresetsForm", "").startsWith("600,450,"))
            << station.ctx.store.text("Position", "PresetsForm", "").toStdString();
    }
}
