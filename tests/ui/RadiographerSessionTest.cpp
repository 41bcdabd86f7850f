// A radiographer's session from the first exposure to the next start: five
// images edited in one, two and four panels, switched around, the station
// ended and started again. Every stored file carries exactly its edits.
#include "WorkingStation.h"

#include "support/images/ToolkitTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

using namespace station;
using test::StoredEdits;

namespace {
// The validator's error lines for a file, one per line.
QStringList validatorErrors(const QString& file)
{
    const test::ToolRun run = test::runTool(QStringLiteral("dciodvfy"), {file});
    QStringList errors;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Error")))
            errors << line.trimmed();
    }
    return errors;
}
}  // namespace

TEST(RadiographerSession, FiveImagesEditedInEveryLayoutKeepExactlyTheirEditsAcrossExitAndRestart)
{
    test::WorkingStation s;
    AcquisitionSession& session = s.form->session();
    session.panel.setValue(PatientPanel::PatientID, "P-4711");
    session.panel.setValue(PatientPanel::LastName, "Nyberg");
    session.panel.setValue(PatientPanel::FirstName, "Karin");
    session.panel.setValue(PatientPanel::Sex, "F");
    session.patients.addPatientToDatabase();

    // Each exposure as it was created, for the validator's verdict before any edit.
    QTemporaryDir created;
    QStringList files;
    std::map<QString, StoredEdits> expected;
    for (int i = 0; i < 5; ++i) {
        const QString file = s.expose(300 + 20 * i, 200);
        QFile::copy(file, created.filePath(QFileInfo(file).fileName()));
        files << file;
        expected[file] = StoredEdits::of(ToolkitImage::readDicom(file));
    }
    const auto shownWidth = [&](int viewerIndex) { return s.form->mainViewer->image(viewerIndex).display().windowWidth; };

    // One panel: the newest image came on screen by itself.
    s.press("tbImage_left");
    s.typeComment("fünf");
    expected[files[4]].rotation = 1;
    expected[files[4]].comment = "fünf";
    s.clickThumbnail(1);
    s.press("tbImage_fliph");
    s.windowDrag(1, QPoint(50, 0));
    s.typeComment("eins");
    expected[files[0]].flip = 1;
    expected[files[0]].windowWidth = shownWidth(1);
    expected[files[0]].comment = "eins";

    // Two panels: the image worked on and its neighbour.
    s.press("tbLayout_disp2");
    ASSERT_EQ(s.form->mainViewer->imageCount(), 2);
    s.clickImage(s.viewerIndexInPanel(2));
    s.press("tbImage_right");
    s.typeComment("zwei");
    expected[files[1]].rotation = 3;
    expected[files[1]].comment = "zwei";
    s.clickImage(s.viewerIndexInPanel(1));
    EXPECT_EQ(s.form->imageComment->toPlainText(), "eins");

    // Four panels.
    s.press("tbLayout_disp4");
    ASSERT_EQ(s.form->mainViewer->imageCount(), 4);
    s.clickImage(s.viewerIndexInPanel(3));
    s.press("tbImage_flipv");
    s.windowDrag(s.viewerIndexInPanel(3), QPoint(-40, 0));
    s.typeComment("drei");
    expected[files[2]].flip = 2;
    expected[files[2]].windowWidth = shownWidth(s.viewerIndexInPanel(3));
    expected[files[2]].comment = "drei";
    s.clickImage(s.viewerIndexInPanel(4));
    s.press("tbImage_left");
    s.press("tbImage_left");
    s.typeComment("vier");
    expected[files[3]].rotation = 2;
    expected[files[3]].comment = "vier";

    // Around once more: each image comes back as it was left.
    s.clickThumbnail(5);
    s.press("tbLayout_disp1");
    EXPECT_EQ(s.form->imageComment->toPlainText(), "fünf");
    s.clickThumbnail(2);
    EXPECT_EQ(s.form->imageComment->toPlainText(), "zwei");
    EXPECT_EQ(s.form->mainViewer->image(1).display().rotation, 3);
    s.press("tbLayout_disp4");
    s.clickThumbnail(3);

    s.exit();
    s.start();
    s.exit();

    const QString store = s.station.context().settings.ImageStore;
    QStringList stored = QDir(store).entryList({"*.dcm"}, QDir::Files);
    stored.sort();
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    names.sort();
    EXPECT_EQ(stored, names) << "one file per image";
    EXPECT_TRUE(QDir(s.station.context().folders.exportFolder())
                    .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());

    for (const QString& file : files) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        const StoredEdits has = StoredEdits::of(ToolkitImage::readDicom(file));
        const StoredEdits& wanted = expected[file];
        EXPECT_EQ(has.rotation, wanted.rotation);
        EXPECT_EQ(has.flip, wanted.flip);
        EXPECT_EQ(has.windowWidth, wanted.windowWidth);
        EXPECT_EQ(has.comment, wanted.comment);

        const QStringList before = validatorErrors(created.filePath(QFileInfo(file).fileName()));
        for (const QString& error : validatorErrors(file)) {
            EXPECT_TRUE(before.contains(error)) << "new: " << error.toStdString();
        }
    }
}
