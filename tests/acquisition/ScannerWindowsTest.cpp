/*
 * Tests drive the scanner's windows against a virtual SANE backend set up per test, on a
 * WindowStation whose settings fix the scan type and whether the settings form opens. A modal
 * window blocks the call that opens it, so its checks are queued on a timer that fires inside the
 * modal loop. The non-modal settings form is instead polled with waitUntil. Results are read from
 * the scanner's chosen device, its scanFinished and scanCancelled signals, the written bitmap's
 * header, the station inbox and the texts the reporter collected.
 */
#include "PipelineStation.h"
#include "SaneTestBackend.h"
#include "acquisition/XRayAcquisition.h"
#include "acquisition/widgets/ScannerDialogs.h"
#include "acquisition/widgets/SourceSelectForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QDoubleSpinBox>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace station;
using test::SaneTestBackend;

namespace {

// Keeps each critical error text instead of showing it, so a test can require that none, or
// exactly one given text, was raised.
struct RecordingReporter : ErrorReporter {
    QStringList shown;
    void showCriticalError(const QString& text) override { shown << text; }
};

// A timer, not a zero-time call: the modal window's loop delivers the
// scanner's answers to the test's waiting only from a timer event.
constexpr int WhileModal = 1;

template <class Condition>
bool waitUntil(Condition condition, int ms = 20000)
{
    // The loop pumps events in slices of at most 20 ms, so scanner answers and window updates keep
    // arriving while it waits.
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is evaluated once more after the loop, so a condition that turns true as the
    // deadline passes still counts.
    return condition();
}

// With STATION_WINDOW_SHOTS set to a folder, the windows are saved there to
// be looked at.
void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("STATION_WINDOW_SHOTS");
    QCoreApplication::processEvents();  // pending layout requests
    // The grab happens only when a folder is named; without one the function only flushes pending
    // events.
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The scanner's windows over a station with the English texts.
struct WindowStation : test::PipelineStation {
    // The settings are written before the station starts: single grey scans at 50 dpi. ScanUI
    // chooses whether acquire opens the settings form first (ScanWithDeviceOptions) or scans at
    // once (Scan).
    explicit WindowStation(bool scanUi)
        : PipelineStation([scanUi](SettingsStore& store) {
              store.setText("Scanner", "IsArray", "0");
              store.setText("Scanner", "ColorType", "GREY");
              store.setText("Scanner", "DPI", "50");
              store.setText("Scanner", "ScanUI", scanUi ? "True" : "False");
          })
    {
        QDir().mkpath(folder.path("station/GUI"));
        // The language file is copied before setUpTexts so that the English titles the tests
        // compare, such as "Select Scanner" and "Scan", can be loaded from it.
        QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", folder.path("station/GUI/guilang.dat"));
        ctx.setUpTexts(1);
        // The dialogs are built only after the texts exist, with the shown owner window as their
        // parent.
        dialogs = std::make_unique<ScannerDialogs>(scanner, *ctx.texts, ctx.logger, reporter, &owner);
        owner.resize(800, 600);
        owner.show();
    }
    QWidget owner;
    ScannerSource scanner{ctx.store, ctx.logger};
    // Members are built in declaration order, so scanner exists before xray takes it. Destruction
    // runs in reverse, so dialogs go first, before the reporter, scanner and owner they use.
    XRayAcquisition xray{ctx.settings, ctx.folders, ctx.logger, scanner};
    RecordingReporter reporter;
    std::unique_ptr<ScannerDialogs> dialogs;
};

}  // namespace

TEST(ScannerWindows, TheSelectionListsTheScannersMarksTheChosenOneAndKeepsTheNewChoice)
{
    SaneTestBackend backend;
    WindowStation s(false);
    s.scanner.setChosenDevice("test:1");
    bool checked = false;
    QTimer::singleShot(WhileModal, [&] {
        auto* form = qobject_cast<SourceSelectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Select Scanner");
        const bool listed = waitUntil([&] { return form->sourceList->count() == 2; });
        // An ASSERT inside the lambda only leaves the lambda, so the form is rejected first;
        // otherwise selectSource would stay in its modal loop.
        if (!listed)
            form->reject();
        ASSERT_TRUE(listed) << form->statusLabel->text().toStdString();
        // The device chosen before opening, test:1, is the one marked when the list appears.
        EXPECT_EQ(form->sourceList->currentItem()->data(Qt::UserRole).toString(), "test:1");
        EXPECT_TRUE(form->sourceList->currentItem()->text().startsWith("Noname frontend-tester"));
        saveShot(form, "SourceSelectForm");
        const QRect first = form->sourceList->visualItemRect(form->sourceList->item(0));
        // Row 0 holds test:0; clicking it and then OK must make test:0 the new choice.
        QTest::mouseClick(form->sourceList->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(form->okButton, Qt::LeftButton);
        checked = true;
    });
    // selectSource blocks in the form's modal loop; the timer lambda runs inside it and closes the
    // form.
    EXPECT_TRUE(s.dialogs->selectSource());
    EXPECT_TRUE(checked);
    EXPECT_EQ(s.scanner.chosenDevice(), "test:0");

    // Cancel keeps the earlier choice.
    QTimer::singleShot(WhileModal, [&] {
        auto* form = qobject_cast<SourceSelectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        waitUntil([&] { return form->sourceList->count() == 2; });
        // Row 1 is selected but Escape cancels, so selectSource returns false and the earlier
        // choice test:0 stays.
        form->sourceList->setCurrentRow(1);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(s.dialogs->selectSource());
    EXPECT_EQ(s.scanner.chosenDevice(), "test:0");
}

TEST(ScannerWindows, TheScannersSettingsAreChangedAndScannedWith)
{
    // This backend option makes the virtual scanner offer its test options, among them the
    // advanced ones checked below.
    SaneTestBackend backend("enable-test-options true\n");
    WindowStation s(true);
    QSignalSpy finished(&s.scanner, &ScannerSource::scanFinished);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::ScanWithDeviceOptions);
    // The settings form opens without blocking acquire, so the test polls until it is shown.
    ASSERT_TRUE(waitUntil([&] { return s.dialogs->optionsForm() && s.dialogs->optionsForm()->isVisible(); }));
    ScannerOptionsForm* form = s.dialogs->optionsForm();
    EXPECT_EQ(form->windowTitle(), "Scanner Settings");
    EXPECT_EQ(form->scanButton->text(), "Scan");
    // The virtual scanner's test options are advanced: hidden until asked for.
    auto* mode = qobject_cast<QComboBox*>(form->editorFor("mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->currentText(), "Gray");
    ASSERT_NE(form->editorFor("bool-soft-select-soft-detect"), nullptr);
    saveShot(form, "ScannerOptionsForm");
    EXPECT_FALSE(form->editorFor("bool-soft-select-soft-detect")->isVisibleTo(form));
    // On the box, not in the middle of the row the layout stretched it to.
    QTest::mouseClick(form->advancedOptionsBox, Qt::LeftButton, {}, QPoint(8, form->advancedOptionsBox->height() / 2));
    EXPECT_TRUE(form->advancedOptionsBox->isChecked());
    EXPECT_TRUE(form->editorFor("bool-soft-select-soft-detect")->isVisibleTo(form));
    EXPECT_EQ(form->editorFor("three-pass"), nullptr);  // inactive in grey
    saveShot(form, "ScannerOptionsForm-advanced");

    // Colour: the scanner activates its colour options and the form shows them.
    mode->setFocus();
    // Down moves the mode from Gray to Color. The scanner then activates its colour options, and
    // the form shows three-pass only after that round trip, hence the wait.
    QTest::keyClick(mode, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return form->editorFor("three-pass") != nullptr; }));
    // The editor is looked up again instead of reusing the earlier pointer, since the form may
    // have recreated its editors.
    mode = qobject_cast<QComboBox*>(form->editorFor("mode"));
    EXPECT_EQ(mode->currentText(), "Color");
    auto* resolution = qobject_cast<QDoubleSpinBox*>(form->editorFor("resolution"));
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->suffix(), " dpi");
    resolution->setFocus();
    // Selecting everything first makes the typed "75" replace the value instead of adding to it.
    resolution->selectAll();
    QTest::keyClicks(resolution, "75");
    QTest::mouseClick(form->scanButton, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    // After the scan finishes, the dialogs no longer hold a settings form.
    EXPECT_EQ(s.dialogs->optionsForm(), nullptr);
    // The first argument of the first scanFinished emission is the path of the written file.
    QFile bmp(finished.first().first().toString());
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // 54 bytes cover the bitmap file header and info header.
    const QByteArray header = bmp.read(54);
    // Offset 28 holds bits per pixel; 24 means a colour image.
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 28), 24);
    // Offset 18 holds the width: 20 mm at 75 dpi is 20 / 25.4 × 75 = 59.05, truncated to 59
    // pixels.
    EXPECT_EQ(qFromLittleEndian<qint32>(header.constData() + 18), int(20 / 25.4 * 75));
    EXPECT_TRUE(s.reporter.shown.isEmpty());
}

TEST(ScannerWindows, ClosingTheSettingsEndsTheScanWithoutAFile)
{
    SaneTestBackend backend;
    WindowStation s(true);
    QSignalSpy cancelled(&s.scanner, &ScannerSource::scanCancelled);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::ScanWithDeviceOptions);
    ASSERT_TRUE(waitUntil([&] { return s.dialogs->optionsForm() && s.dialogs->optionsForm()->isVisible(); }));
    // Escape closes the settings form. The scan must then end through scanCancelled, with no file
    // in the inbox and no error shown.
    QTest::keyClick(s.dialogs->optionsForm(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !cancelled.isEmpty(); }));
    EXPECT_FALSE(s.scanner.busy());
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_TRUE(s.reporter.shown.isEmpty());
}

TEST(ScannerWindows, AScanThatBreaksOffShowsTheErrorAndLeavesTheInboxEmpty)
{
    // The backend reports an I/O error on reading. The scan must fail with exactly one shown
    // message, no inbox file and the scanner no longer busy.
    SaneTestBackend backend("read-status-code \"SANE_STATUS_IO_ERROR\"\n");
    WindowStation s(false);
    ASSERT_EQ(s.xray.acquire(), XRayAcquisition::Started::Scan);
    ASSERT_TRUE(waitUntil([&] { return !s.reporter.shown.isEmpty(); }));
    EXPECT_EQ(s.reporter.shown, QStringList{"Error #57: The scan broke off: Error during device I/O"});
    EXPECT_TRUE(s.inbox().isEmpty());
    EXPECT_FALSE(s.scanner.busy());
}
