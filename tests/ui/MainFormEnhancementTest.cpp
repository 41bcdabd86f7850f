/*
 * Checks the image enhancement commands with the shipped presets and programs copied beside the
 * station. A strength button adds a derived image to the current study, and the preview dialog
 * applies one of its three results. The presets dialog takes over the region tool while it is open
 * and extends the body part lists.
 */
#include "WindowAnswers.h"
#include "WorkingStation.h"
#include "ui/EnhancementCommands.h"
#include "viewing/widgets/ImgProcPreview.h"
#include "viewing/widgets/PresetsForm.h"

#include <QDirIterator>

using namespace station;
using namespace station::test;

namespace {

// The shipped body parts with their enhancement parameters, and the
// enhancement program beside the station.
void copyShippedPresets(TestStation& station)
{
    const QString shipped = builtStationFolder();
    // Walks the LUT tree and copies each file to the same relative path. Cutting the shipped
    // folder's prefix turns shipped/LUT/Hand/a into appFolder/LUT/Hand/a.
    QDirIterator files(shipped + "/LUT", QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = station.appFolder() + file.mid(shipped.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    for (const char* name : {"soft.gop", "medium.gop", "strong.gop", "edge"})
        QFile::copy(shipped + "/" + name, station.appFolder() + "/" + name);
}

}  // namespace

TEST(MainFormEnhancement, AStrengthMakesADerivedImageOfTheStudyAndThePreviewAppliesAnother)
{
    WorkingStation ws(false, copyShippedPresets);
    ws.expose(300, 200);
    const ToolkitImage original = ws.stored(1);

    ws.press("cmdImgEnhancement_2");
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 2, 20000);
    const ToolkitImage strong = ws.stored(2);
    EXPECT_NE(strong.instanceUid(), original.instanceUid());
    EXPECT_EQ(strong.studyUid(), original.studyUid());
    // On failure, the actual ImageType is printed.
    EXPECT_TRUE(strong.attribute(tag::ImageType).startsWith("DERIVED")) << strong.attribute(tag::ImageType).toStdString();
    // The program's input copy is gone once it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!ws.form->enhancement().enhancement().isRunning(), 5000);
    EXPECT_TRUE(QDir(ws.station.appFolder() + "/Export").entryList(QDir::Files).isEmpty());

    // The preview shows three results; Apply on the soft one sends it into the study.
    ws.clickThumbnail(1);
    // Waits until all three result viewers hold an image, then applies the first result and closes
    // the dialog with reject.
    ModalWindowAnswer<ImgProcPreview> preview(
        [](ImgProcPreview& p) {
            return p.resultViewers[0]->imageCount() > 0 && p.resultViewers[1]->imageCount() > 0
                   && p.resultViewers[2]->imageCount() > 0;
        },
        [](ImgProcPreview& p) {
            p.applyButtons[0]->click();
            p.reject();
        });
    ws.press("cmdFilterPreview");
    ASSERT_TRUE(preview.seen);
    QTRY_COMPARE_WITH_TIMEOUT(ws.form->strip->layout().visibleCount(), 3, 20000);
    EXPECT_EQ(ws.stored(3).studyUid(), original.studyUid());
}

TEST(MainFormEnhancement, ThePresetsDialogBorrowsTheRegionToolAndAddsItsBodyPartsToTheLists)
{
    WorkingStation ws(false, copyShippedPresets);
    ws.expose();
    // Pan is chosen first so the test can see it come back when the presets dialog closes.
    ws.press("tbImage_pan");
    const int bodyparts = ws.form->bodypartCombo->count();
    ASSERT_GT(bodyparts, 0);

    ws.press("cmdEditSettings");
    PresetsForm* presets = ws.form->enhancement().presetsForm();
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->isVisible());
    EXPECT_EQ(ws.form->viewerTools->MouseTool, PresetsForm::RegionToolWhileOpen);
    ws.press("cmdEditSettings");  // a second press brings the same dialog forward
    EXPECT_EQ(ws.form->findChildren<PresetsForm*>().size(), 1);

    // Emitting the signal by hand adds one entry to both the combo box and the list.
    emit presets->bodypartAdded("Ellbogen");
    EXPECT_EQ(ws.form->bodypartCombo->count(), bodyparts + 1);
    EXPECT_EQ(ws.form->bodypartList->count(), bodyparts + 1);
    presets->closeButton->click();
    EXPECT_EQ(ws.form->viewerTools->MouseTool, ViewerTools::PanTool);
}
