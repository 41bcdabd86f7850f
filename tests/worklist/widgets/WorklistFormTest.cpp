/*
 * Tests WorklistForm end to end on a PatientStation with German captions. A WorklistLoader queries
 * a test node and/or a local appointment database, and a WorklistApply writes the chosen entry
 * into the patient panel and study. WorklistStation collects the settings, creates loader and form
 * in open(), and offers helpers to read columns and double-click rows. MessageBoxAnswer answers
 * the modal boxes the form opens while loading or applying. The tests check window position and
 * captions, sorting by header click, applying an entry, the question about a stored study, the
 * DICOM log switches, closing on failure, the empty list and cancelling.
 */
#include "core/DateTexts.h"
#include "database/PatientStation.h"
#include "support/QueryPeers.h"
#include "worklist/WorklistLoader.h"
#include "worklist/widgets/WorklistForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace station;

namespace {

// Short timeouts so failing nodes end the load within the bounds checked.
const NetworkTimeouts Short{2, 2, 2};

// Answers the next message box with a button and keeps what it said.
class MessageBoxAnswer {
public:
    // Polls every 20 ms for an active modal message box, so it must exist before the step that
    // opens the box, as each test arranges.
    explicit MessageBoxAnswer(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No modal message box yet, so polling continues.
            if (!box)
                return;
            text = box->text();
            icon = box->icon();
            // The timer stops before the click, so only the first box is answered and recorded.
            timer_.stop();
            box->button(button)->click();
        });
        timer_.start(20);
    }
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer timer_;
};

// A station with its patient, its language database (German) and a worklist window.
struct WorklistStation : test::PatientStation {
    // Members are destroyed in reverse order, so the form, declared last, goes before the loader
    // and apply it refers to.
    WorklistSettings settings;
    std::unique_ptr<WorklistLoader> loader;
    // Builds the apply step from the PatientStation's records, images, panel, study and database.
    WorklistApply apply{records, images, panel, study, *db, context().logger, context().identity};
    std::unique_ptr<WorklistForm> form;

    WorklistStation()
    {
        QDir().mkpath(appFolder() + "/GUI");
        QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", appFolder() + "/GUI/guilang.dat");
        context().setUpTexts(0);
        settings.localAet = "XRAY1";
        settings.remoteAet = test::WorklistNode::AeTitle;
        settings.remoteIp = "127.0.0.1";
        settings.modality = "CR";
        settings.station = "ROOM2";
    }
    // Only withNode sets the remote port.
    void withNode(int port) { settings.remotePort = QString::number(port); }
    void withLocalAppointments(const QStringList& inserts)
    {
        // Sets importLocal and writes the appointment rows through test::localAppointments into
        // the app folder.
        settings.importLocal = true;
        test::localAppointments(appFolder(), inserts);
    }
    // Creates a fresh loader and a form in NewPatient mode over it and shows the form; open passes
    // the loader the local database path under gdt/worklist.dat.
    WorklistForm& open(const NetworkTimeouts& timeouts = Short)
    {
        loader = std::make_unique<WorklistLoader>(settings, timeouts, appFolder() + "/gdt/worklist.dat",
                                                  context().logger);
        form = std::make_unique<WorklistForm>(*loader, apply, WorklistApply::Mode::NewPatient, settings,
                                              context().logger, context().store, *context().texts,
                                              context().messages, "Corvana-Scan");
        form->show();
        return *form;
    }
    QTreeView* list() const { return form->findChild<QTreeView*>("lvWorklist"); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }
    QStringList column(int c) const
    {
        QStringList values;
        for (int row = 0; row < form->model().rowCount(); ++row)
            values << form->model().data(form->model().index(row, c)).toString();
        return values;
    }
    void doubleClickRowOf(const QString& patientId)
    {
        // The row is looked up by patient ID because sorting changes the row order.
        const int row = column(WorklistEntry::PatientID).indexOf(patientId);
        ASSERT_GE(row, 0) << patientId.toStdString();
        // Clicks the centre of the last name cell of that row.
        const QRect cell = list()->visualRect(form->model().index(row, WorklistEntry::LastName));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

std::vector<test::ScheduledStep> todaysSteps()
{
    const QDate today = QDate::currentDate();
    return {
        {"ISO_IR 100", "Müller^Hans^Peter", "P001", "19600201", "M", "ACC001", today, "083000", "XRAY1", "CR"},
        {"ISO_IR 192", "Åström^Åsa", "P002", "19751224", "F", "ACC002", today, "071500", "XRAY1", "CR"},
        {"", "O'Brien^Sean", "P003", "", "", "", today, "1000", "XRAY1", "CR"},
    };
}

}  // namespace

TEST(WorklistWindow, ListsBothSourcesByTimeSortsByAHeaderAndAppliesTheDoubleClickedEntry)
{
    test::WorklistNode node(todaysSteps());
    ASSERT_TRUE(node.isListening());
    WorklistStation s;
    s.withNode(node.port());
    s.withLocalAppointments({"INSERT INTO Termin (TerminZeit, PATID, LastName, FirstName, Birthdate, Sex) VALUES ('"
                             + QDate::currentDate().toString(Qt::ISODate) + " 08:00:00', 'L1', 'Lokal', 'Lena', '1980-05-06', 'F')"});
    // Stored in twips: 1500/15 = 100 for the position, and 9000/15 = 600 and 6000/15 = 400 for the
    // size checked below.
    s.context().store.setText("Position", "WorklistForm", "1500,1500,9000,6000");
    // Both debug switches on, so the DICOM tab is shown and the log file is written.
    s.settings.writeLog = true;
    s.settings.showLogTab = true;
    QSignalSpy applied(&s.apply, &WorklistApply::patientApplied);
    WorklistForm& form = s.open();
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    EXPECT_EQ(form.size(), QSize(600, 400));
    QSignalSpy ready(&form, &WorklistForm::listReady);
    ASSERT_TRUE(ready.wait(10000));

    EXPECT_EQ(form.windowTitle(), "Arbeitsliste");
    EXPECT_EQ(s.button("cmdRefresh")->text(), "Aktualisieren");
    const QAbstractItemModel& model = form.model();
    EXPECT_EQ(model.headerData(WorklistEntry::Time, Qt::Horizontal).toString(), "Zeit");
    EXPECT_EQ(model.headerData(WorklistEntry::MiddleName, Qt::Horizontal).toString(), "M.I.");
    EXPECT_EQ(s.column(WorklistEntry::Time), (QStringList{"07:15:00", "08:00:00", "08:30:00", "10:00:00"}));
    // After loading, the first row is the current one.
    EXPECT_EQ(s.list()->currentIndex().row(), 0);

    // The DICOM tab shows the association, and the log file keeps it.
    auto* tabs = form.findChild<QTabWidget*>("tabWorklist");
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_EQ(tabs->tabText(0), "Arbeitsliste");
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("DicomLog1")->toPlainText().contains("WLNODE"));
    EXPECT_TRUE(s.readFile("Logs/DICOMWorklist.log").contains("WLNODE"));

    // A click on "Nachname" sorts by last name.
    const QHeaderView* header = s.list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(WorklistEntry::LastName) + 5, header->height() / 2));
    // Å sorts after O, not together with A.
    EXPECT_EQ(s.column(WorklistEntry::LastName), (QStringList{"Lokal", "Müller", "O´Brien", "Åström"}));

    // Moving the window changes the position saved when it closes.
    form.move(200, 150);
    s.doubleClickRowOf("P003");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The P003 step has no birth date, sex or accession number, so only last name, ID and first
    // name reach the panel.
    EXPECT_EQ(s.panelValues(), (QStringList{"O´Brien", "P003", "Sean", "", "", "", "", ""}));
    ASSERT_EQ(applied.count(), 1);
    EXPECT_TRUE(applied.first().first().toString().endsWith("P003, O´Brien / Sean"));
    // 200 × 15 = 3000 and 150 × 15 = 2250; the size stays 9000 by 6000.
    EXPECT_EQ(s.context().store.text("Position", "WorklistForm", ""), "3000,2250,9000,6000");
}

TEST(WorklistWindow, AnEntryWhoseStudyIsStoredAsksWhetherNewImagesJoinIt)
{
    test::WorklistNode node(todaysSteps());
    ASSERT_TRUE(node.isListening());
    WorklistStation s;
    s.withNode(node.port());
    // A stored image of P001 in study 1.5 with the accession number of P001's scheduled step.
    ImageRecord stored = test::image("1.5.1", "P001", "1.5", test::Now);
    stored.AccessionNumber = "ACC001";
    s.db->insertImage(stored);
    WorklistForm& form = s.open();
    QSignalSpy ready(&form, &WorklistForm::listReady);
    ASSERT_TRUE(ready.wait(10000));
    const int row = s.column(WorklistEntry::PatientID).indexOf("P001");
    // Selects the row; the apply button then acts on the current row.
    s.list()->setCurrentIndex(form.model().index(row, 0));
    MessageBoxAnswer yes(QMessageBox::Yes);
    QTest::mouseClick(s.button("cmdApply"), Qt::LeftButton);
    // The apply step asks with message 63, and answering Yes puts the stored study UID 1.5 into
    // the study.
    EXPECT_EQ(yes.text, s.context().messages.text(63));
    EXPECT_EQ(s.study.StudyInstanceUID, "1.5");
    EXPECT_EQ(s.panel.value(PatientPanel::LastName), "Müller");
}

TEST(WorklistWindow, WithoutTheDebugSwitchesNoDicomLogIsKept)
{
    // Logging every message of the exchange made a list of 200 entries take
    // seconds; with neither the DICOM tab nor the log file nobody reads it.
    test::WorklistNode node(todaysSteps());
    ASSERT_TRUE(node.isListening());
    WorklistStation s;
    s.withNode(node.port());
    WorklistForm& form = s.open();
    QSignalSpy ready(&form, &WorklistForm::listReady);
    ASSERT_TRUE(ready.wait(10000));
    // The three node steps, with no local rows.
    EXPECT_EQ(form.model().rowCount(), 3);
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("DicomLog1")->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(s.appFolder() + "/Logs/DICOMWorklist.log"));
}

TEST(WorklistWindow, AFailingNodeClosesTheWindowWithItsReasonAndAnEmptyListKeepsItOpen)
{
    test::PeerProcess refusing("storescp", {"--refuse"});
    ASSERT_TRUE(refusing.isListening());
    {
        WorklistStation s;
        s.withNode(refusing.port());
        // Armed before open, because the failure box appears during the load.
        MessageBoxAnswer ok(QMessageBox::Ok);
        QElapsedTimer timer;
        timer.start();
        WorklistForm& form = s.open();
        QSignalSpy ready(&form, &WorklistForm::listReady);
        ASSERT_TRUE(ready.wait(10000));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(ok.icon, QMessageBox::Critical);
        EXPECT_TRUE(ok.text.contains("association rejected")) << ok.text.toStdString();
        // The reason, then a blank line, then message 23.
        EXPECT_TRUE(ok.text.endsWith("\n\n" + s.context().messages.text(23))) << ok.text.toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    {
        WorklistStation s;
        // No node port set and an appointment database without rows.
        s.withLocalAppointments({});
        MessageBoxAnswer ok(QMessageBox::Ok);
        WorklistForm& form = s.open();
        QSignalSpy ready(&form, &WorklistForm::listReady);
        ASSERT_TRUE(ready.wait(5000));
        // The empty list is announced with message 22, and the window stays open.
        EXPECT_EQ(ok.text, s.context().messages.text(22));
        EXPECT_TRUE(form.isVisible());
        // With no row to apply, the click leaves both the window and the panel unchanged.
        QTest::mouseClick(s.button("cmdApply"), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(s.panel.value(PatientPanel::PatientID), "");
    }
}

TEST(WorklistWindow, CancelClosesTheWindowAtOnceWhileTheNodeKeepsSilent)
{
    test::SilentListener silent;
    WorklistStation s;
    s.withNode(silent.port());
    // Thirty-second timeouts, so only the cancel can end the wait.
    WorklistForm& form = s.open(NetworkTimeouts{30, 30, 30});
    QSignalSpy ready(&form, &WorklistForm::listReady);
    QTest::qWait(200);
    // Apply stays disabled while the load runs.
    EXPECT_FALSE(s.button("cmdApply")->isEnabled());
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(s.button("cmdCancel"), Qt::LeftButton);
    // The window closes within 500 ms rather than waiting for the timeouts.
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(ready.wait(1500));  // no message follows the closed window
}
