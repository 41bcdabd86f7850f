/*
 * Drives the options dialog through its own widgets, the way a user would, and checks what reaches
 * the live settings, the settings store and the services bound to the dialog. Each test builds a
 * fresh OptionsStation, opens the form with open(), switches tabs with clickTab, types and ticks
 * through the local helpers, then closes with OK or Cancel. It reads back settings() for the live
 * values and stored() for what was written. Every modal dialog the form raises (password, file,
 * font, printer editor, scanner selection, message box) is answered by a script registered with
 * whenShown before the click that raises it. Refusals are read through refusal(), and
 * optionsApplied is watched with QSignalSpy.
 */
#include "OptionsStation.h"
#include "SaneTestBackend.h"
#include "acquisition/widgets/SourceSelectForm.h"
#include "output/PrinterStore.h"
#include "output/StorageServiceControl.h"
#include "output/widgets/EditPrinterForm.h"
#include "support/NetworkPeers.h"
#include "core/ProcessUtils.h"
#include "ui/AccessForm.h"
#include "ui/AdminOptionsPage.h"
#include "ui/DisplayOptionsPage.h"
#include "ui/ImageOptionsPage.h"
#include "ui/NodesOptionsPage.h"
#include "ui/PrintOptionsPage.h"
#include "ui/QueryOptionsPage.h"
#include "ui/ScannerOptionsPage.h"
#include "ui/WorklistOptionsPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace station;
using test::OptionsStation;

namespace {

// Focus and a full selection make the keystrokes replace the old content; an empty text is sent as
// Delete on that selection, because keyClicks with an empty string types nothing and would leave
// the old value.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Clicks at (height/2, height/2), on the indicator, which a click at the centre of a box wider
// than its text could miss.
void tick(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// Answers the password dialog with the text; a refused one is then cancelled.
void answerPassword(const QString& password)
{
    // The dialog still showing after OK is taken as a refusal, and Cancel then closes it so the
    // tab click that raised it can return.
    test::whenShown<AccessForm>([password](AccessForm& access) {
        QTest::keyClicks(access.txtPassword, password);
        access.cmdOK->click();
        if (access.isVisible())
            access.cmdCancel->click();
    });
}

// Polls every 20 ms with qWait, which keeps the event loop running so signals and list updates can
// arrive; the condition is checked first, so one already true returns at once, and false comes
// back only once ms has passed.
bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace

TEST(OptionForm, LockedTabShowsItsPanelDisabledWithTheNotice)
{
    OptionsStation s(0);
    // Set before open(); the test then expects the Nodes tab locked and the Scanner tab usable.
    s.settings().T2bCu = 0;
    OptionForm& form = s.open();
    // The form opens on the Image tab, which carries no lock notice.
    EXPECT_EQ(form.tabs->currentIndex(), OptionForm::ImageTab);
    EXPECT_FALSE(form.lockedNotice->isVisible());

    s.clickTab(OptionForm::NodesTab);
    EXPECT_FALSE(form.nodesPage->isEnabled());
    EXPECT_TRUE(form.lockedNotice->isVisible());
    // The caption comes from language 0, the one this station was made with.
    EXPECT_EQ(form.lockedNotice->findChild<QLabel*>("lblLockedSettings")->text(), "Einstellungen gesperrt");

    s.clickTab(OptionForm::ScannerTab);  // its switch is 1: usable by everybody
    EXPECT_TRUE(form.scannerPage->isEnabled());
    EXPECT_FALSE(form.lockedNotice->isVisible());
}

TEST(OptionForm, OnlyTheRightPasswordOpensTheAdminAreaAndOnlyUntilOkOrCancel)
{
    const struct {
        const char* password;
        bool granted;
    } cases[] = {{"Rok$tel7bnar", true}, {"rok$tel7bnar", false}, {"", false}};
    for (const auto& c : cases) {
        OptionsStation s;
        // Both set to 0 before opening; the test then expects the Nodes and Print pages locked
        // unless the password is granted.
        s.settings().T2bCu = 0;
        s.settings().T4rs4 = 0;
        OptionForm& form = s.open();
        // Registered before the Admin tab is clicked, because entering that tab is what raises the
        // password dialog.
        answerPassword(c.password);
        s.clickTab(OptionForm::AdminTab);
        EXPECT_EQ(form.isAdministrator(), c.granted) << c.password;
        EXPECT_EQ(form.adminPage->isVisible(), c.granted) << c.password;
        EXPECT_EQ(form.lockedNotice->isVisible(), !c.granted) << c.password;
        for (QWidget* locked : {static_cast<QWidget*>(form.nodesPage), static_cast<QWidget*>(form.printPage)})
            EXPECT_EQ(locked->isEnabled(), c.granted) << c.password;
        // Moving to another locked tab shows whether the grant holds beyond the Admin tab.
        s.clickTab(OptionForm::NodesTab);
        EXPECT_EQ(form.lockedNotice->isVisible(), !c.granted) << "an administrator sees no lock";

        // Left on the Admin tab: the next opening shows the Image tab, locked again.
        if (!c.granted)
            answerPassword("");  // asked again; an administrator is not
        // The granted case then closes with Cancel and the refused one with OK, so both ways out
        // are seen to drop the administrator state.
        s.clickTab(OptionForm::AdminTab);
        (c.granted ? form.cancelButton : form.okButton)->click();
        EXPECT_FALSE(form.isVisible());
        s.open();
        EXPECT_EQ(form.tabs->currentIndex(), OptionForm::ImageTab) << c.password;
        EXPECT_FALSE(form.isAdministrator());
        EXPECT_FALSE(form.nodesPage->isEnabled());
        EXPECT_FALSE(form.adminPage->isVisibleTo(&form));
        // Closes the form before the next case builds its own station.
        form.reject();
    }
}

TEST(OptionForm, OkStoresWhatWasTypedAndTicked)
{
    OptionsStation s;
    OptionForm& form = s.open();
    // Attached before OK, so the single emission of optionsApplied is caught with its
    // OptionChanges.
    QSignalSpy applied(&form, &OptionForm::optionsApplied);

    s.clickTab(OptionForm::ImageTab);
    type(form.imagePage->institution, "Klinik Nord");
    tick(form.imagePage->autoDelete);
    // Index 5 comes back as StudyDelete 6, so what is stored is not the list index itself.
    form.imagePage->deleteAfterWeeks->setCurrentIndex(5);
    s.clickTab(OptionForm::ScannerTab);
    // IsArray was off in the fresh station; this tick turns it on, and the store keeps it as -1.
    tick(form.scannerPage->detectorArray);
    type(form.scannerPage->acquisitionProgram, "/opt/detector/acquire --fast");
    type(form.scannerPage->resolution, "600");
    s.clickTab(OptionForm::NodesTab);
    type(form.nodesPage->localAeTitle, "CORVANA");
    type(form.nodesPage->nodeAeTitle[1], "ARCHIVE2");
    type(form.nodesPage->nodeAddress[1], "10.0.0.7");
    type(form.nodesPage->nodePort[1], "11112");
    type(form.nodesPage->receivingPort, "");  // an empty port keeps the one there was
    s.clickTab(OptionForm::WorklistTab);
    type(form.worklistPage->stationName, "XRAY1");
    s.clickTab(OptionForm::QueryTab);
    type(form.queryPage->databaseServer, "db.clinic.local");
    s.clickTab(OptionForm::DisplayTab);
    tick(form.displayPage->personalNumber);
    // VerticalRuler comes back false after this tick, so the fresh station had it on.
    tick(form.displayPage->verticalRuler);
    // Language index 2 is stored as the text 2 and flagged as a language change in the emitted
    // OptionChanges.
    form.displayPage->language->setCurrentIndex(2);
    // Unlike the weeks list, the start tab is stored as the index itself, 2.
    form.displayPage->startTab->setCurrentIndex(2);
    form.okButton->click();

    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(applied.count(), 1);
    // stored() gives the values as OK wrote them, which can differ from the live settings(), as
    // the storage folder test shows.
    const Settings back = s.stored();
    EXPECT_EQ(back.Institution, "Klinik Nord");
    EXPECT_EQ(back.AutoDelete, 1);
    EXPECT_EQ(back.StudyDelete, 6);
    EXPECT_TRUE(back.IsArray);
    EXPECT_EQ(back.ScanPath, "/opt/detector/acquire --fast");
    EXPECT_EQ(back.DPI, 600);
    EXPECT_EQ(back.LocalAET, "CORVANA");
    EXPECT_EQ(back.Remote2_AET, "ARCHIVE2");
    EXPECT_EQ(back.Remote2_IP, "10.0.0.7");
    EXPECT_EQ(back.Remote2_Port, "11112");
    // The fresh station held 0, so the emptied field gives 0 back.
    EXPECT_EQ(back.ReceivingPort, 0);
    EXPECT_EQ(back.WorklistStation, "XRAY1");
    EXPECT_EQ(back.DBServer, "db.clinic.local");
    EXPECT_TRUE(back.CPR);
    EXPECT_FALSE(back.VerticalRuler);
    EXPECT_EQ(back.InitTab, 2);
    // Each key in its stored form.
    const SettingsStore& store = s.shell.ctx().store;
    // The text form depends on the key: a ticked IsArray reads -1, a ticked CPR reads True, an
    // unticked VerticalRuler reads 0.
    EXPECT_EQ(store.text("Scanner", "IsArray", ""), "-1");
    EXPECT_EQ(store.text("GUI", "CPR", ""), "True");
    EXPECT_EQ(store.text("GUI", "VerticalRuler", ""), "0");
    EXPECT_EQ(store.text("GUI", "Language", ""), "2");
    // The first argument of the one recorded emission.
    EXPECT_TRUE(applied.first().first().value<OptionChanges>().language);
    // The central database's connection string is rebuilt with the server typed on the Query tab.
    EXPECT_EQ(s.centralDatabase.connectionString(),
              "driver={SQL Server};server=db.clinic.local;uid=K481;pwd=QmLwpz846;database=OLMDB2");
}

TEST(OptionForm, TheStorageFolderIsStoredWithATrailingSlashOrKeptWhenThePickIsCancelled)
{
    OptionsStation s;
    OptionForm& form = s.open();
    // Only an administrator reaches the Admin tab, so the password is answered before the tab is
    // clicked.
    answerPassword("Rok$tel7bnar");
    s.clickTab(OptionForm::AdminTab);
    ASSERT_TRUE(form.isAdministrator());

    const QString chosen = s.shell.ctx().AppFolder + "/archive";
    // The folder exists before the file dialog is pointed at it.
    QDir().mkpath(chosen);
    test::whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    form.adminPage->pickImageStorageFolder->click();
    EXPECT_EQ(form.adminPage->imageStorageFolder->text(), s.settings().ImageStore)
        << "a cancelled pick keeps the folder";
    test::whenShown<QFileDialog>([chosen](QFileDialog& dialog) {
        dialog.setDirectory(chosen);
        static_cast<QDialog&>(dialog).accept();
    });
    form.adminPage->pickImageStorageFolder->click();
    // The field shows the pick without a trailing slash; OK adds it when storing.
    EXPECT_EQ(form.adminPage->imageStorageFolder->text(), chosen);
    form.okButton->click();

    EXPECT_EQ(s.shell.ctx().store.text("Position", "ImageStorageDir", ""), chosen + "/");
    // The live ImageStorageDir follows at once, while the live ImageStore stays on the folder this
    // run started with and only the stored ImageStore moves.
    EXPECT_EQ(s.settings().ImageStorageDir, chosen + "/");
    EXPECT_EQ(s.settings().ImageStore, s.shell.ctx().AppFolder + "/dcmImg/") << "this run keeps its image store";
    EXPECT_EQ(s.stored().ImageStore, chosen + "/");

    // Typed, with backslashes as an old installation would have them, into a folder that is still to be made.
    s.open();
    answerPassword("Rok$tel7bnar");
    s.clickTab(OptionForm::AdminTab);
    // A nested path written with backslashes is stored with slashes and a trailing slash, and the
    // missing folders are made on OK.
    type(form.adminPage->imageStorageFolder, QString(s.shell.ctx().AppFolder).replace('/', '\\') + "\\images\\2026");
    form.okButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.stored().ImageStore, s.shell.ctx().AppFolder + "/images/2026/");
    EXPECT_TRUE(QFileInfo(s.shell.ctx().AppFolder + "/images/2026").isDir());
}

TEST(OptionForm, UseDicomServerSettingsStoresNodeOneAsTheQueryPartner)
{
    OptionsStation s;
    OptionForm& form = s.open();
    s.clickTab(OptionForm::NodesTab);
    type(form.nodesPage->localAeTitle, "STATION");
    type(form.nodesPage->nodeAeTitle[0], "PACS");
    type(form.nodesPage->nodeAddress[0], "192.168.1.20");
    type(form.nodesPage->nodePort[0], "104");
    s.clickTab(OptionForm::QueryTab);
    // Until activateQuery is ticked the archive-node choice is disabled and the database server is
    // editable; the tick reverses both.
    EXPECT_FALSE(form.queryPage->useArchiveNode->isEnabled());
    EXPECT_TRUE(form.queryPage->databaseServer->isEnabled());
    tick(form.queryPage->activateQuery);
    EXPECT_TRUE(form.queryPage->node[QueryOptionsPage::RemoteAeTitle]->isEnabled());
    EXPECT_FALSE(form.queryPage->databaseServer->isEnabled());
    // These typed values lose out: once useArchiveNode is ticked, the stored query partner is node
    // 1 with the local AE title from the Nodes tab, so OTHER and 4242 are never stored.
    type(form.queryPage->node[QueryOptionsPage::RemoteAeTitle], "OTHER");
    type(form.queryPage->node[QueryOptionsPage::RemotePort], "4242");
    tick(form.queryPage->useArchiveNode);
    EXPECT_FALSE(form.queryPage->node[QueryOptionsPage::RemoteAeTitle]->isEnabled());
    form.okButton->click();

    const Settings back = s.stored();
    EXPECT_EQ(back.DicomQuery, 1);
    EXPECT_EQ(back.ServerSettings, 1);
    EXPECT_EQ(back.QueryLocalAET, "STATION");
    EXPECT_EQ(back.QueryRemoteAET, "PACS");
    EXPECT_EQ(back.QueryRemoteIP, "192.168.1.20");
    EXPECT_EQ(back.QueryRemotePort, "104");
}

TEST(OptionForm, CancelStoresNothingButAPickedModalityStaysInEffect)
{
    OptionsStation s;
    OptionForm& form = s.open();
    // A fresh station starts with CR in the list.
    EXPECT_EQ(form.imagePage->modality->currentText(), "CR");
    type(form.imagePage->institution, "Never stored");
    form.imagePage->modality->setFocus();
    // Key_Down moves the list one entry on, from CR to DX.
    QTest::keyClick(form.imagePage->modality, Qt::Key_Down);
    EXPECT_EQ(s.settings().ImageModality, "DX") << "at once, before OK";
    EXPECT_EQ(s.settings().SopClassUid, "1.2.840.10008.5.1.4.1.1.1.1") << "DX images get the DX class";
    // Cancel does not roll back the modality, which was applied at the pick; the typed institution
    // was never applied.
    form.cancelButton->click();

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.settings().ImageModality, "DX");
    EXPECT_EQ(s.settings().Institution, "");
    // Neither the live value nor the store holds the typed institution.
    EXPECT_FALSE(s.shell.ctx().store.contains("Image", "Institution"));
    s.open();
    EXPECT_EQ(form.imagePage->institution->text(), "");
    EXPECT_EQ(form.imagePage->modality->currentText(), "DX") << "the list shows the modality in effect";
}

TEST(OptionForm, ARefusedValueIsNamedMarkedAndNothingIsSaved)
{
    using Page = std::function<QLineEdit*(OptionForm&)>;
    // Each case gives the tab, a getter for the field, the text put into it, and a part of the
    // message that must name the field by its tab, group and label, joined by ›.
    const struct {
        int tab;
        Page field;
        QString typed;
        const char* named;
    } cases[] = {
        {OptionForm::NodesTab, [](OptionForm& f) { return f.nodesPage->nodePort[1]; }, "70000",
         "DICOM Nodes \u203A Archive nodes \u203A Node 2 \u203A Port: \"70000\" is no port number"},
        {OptionForm::NodesTab, [](OptionForm& f) { return f.nodesPage->receivingPort; }, "65536",
         "DICOM Nodes \u203A Receive \u203A Receiving port: \"65536\""},
        {OptionForm::NodesTab, [](OptionForm& f) { return f.nodesPage->nodePort[0]; }, "0",
         "Node 1 \u203A Port: \"0\""},
        {OptionForm::NodesTab, [](OptionForm& f) { return f.nodesPage->localAeTitle; }, "SEVENTEEN_CHARS_X",
         "DICOM Nodes \u203A Local AE title: \"SEVENTEEN_CHARS_X\" is no AE title"},
        {OptionForm::NodesTab, [](OptionForm& f) { return f.nodesPage->nodeAeTitle[2]; }, "ARCHIVE\\3",
         "Node 3 \u203A AE title: \"ARCHIVE\\3\""},
        {OptionForm::WorklistTab,
         [](OptionForm& f) { return f.worklistPage->node[WorklistOptionsPage::RemoteAeTitle]; },
         "WL\tNODE", "Worklist \u203A Worklist node \u203A Remote AE title: \"WL?NODE\""},
        {OptionForm::QueryTab, [](OptionForm& f) { return f.queryPage->patientQueryPort; }, "99999",
         "DICOM Query \u203A Patient query \u203A Port"},
        {OptionForm::ScannerTab, [](OptionForm& f) { return f.scannerPage->resolution; }, "0",
         "Scanner \u203A Scanner \u203A Resolution (DPI): \"0\" is no number from 1 to 9600"},
        {OptionForm::PrintTab, [](OptionForm& f) { return f.printPage->fontSize; }, "",
         "Print \u203A Label font \u203A Font size"},
        {OptionForm::PrintTab, [](OptionForm& f) { return f.printPage->mailPort; }, "66000",
         "Print \u203A E-mail \u203A Port: \"66000\""},
    };
    // The values sit just outside what is taken: 65536 is one past the largest TCP port and 70000
    // beyond it, 0 is below the first port, 17 characters is one over DICOM's 16 for an AE title,
    // a backslash is not allowed in an AE title, and a resolution of 0 lies outside 1 to 9600.
    for (const auto& c : cases) {
        OptionsStation s;
        OptionForm& form = s.open();
        s.clickTab(c.tab);
        QLineEdit* field = c.field(form);
        if (c.typed.contains('\t'))
            field->setText(c.typed);  // pasted: a tab cannot be typed into the box
        else
            type(field, c.typed);
        // A valid change on another tab, which must not be saved either when one field is refused.
        type(form.imagePage->institution, "Not saved either");
        form.okButton->click();

        // refusal() gives the message box that OK raised, still open so its text can be read.
        QMessageBox* box = s.refusal();
        ASSERT_NE(box, nullptr) << c.named;
        // The pasted tab appears as ? in the expected text, so the message replaces control
        // characters when quoting.
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(c.named))) << box->text().toStdString();
        EXPECT_TRUE(box->text().endsWith("Nothing has been saved.")) << c.named;
        EXPECT_TRUE(form.isVisible());
        // The form stays open on the refused field's tab.
        EXPECT_EQ(form.tabs->currentIndex(), c.tab);
        // The field carries the refusal mark, read through the static showsRefusal.
        EXPECT_TRUE(OptionForm::showsRefusal(field));
        EXPECT_FALSE(s.shell.ctx().store.contains("Image", "Institution")) << c.named;
        EXPECT_EQ(s.settings().Institution, "") << c.named;
        box->accept();
        QTest::keyClick(field, Qt::Key_End);
        // End, then Backspace, or the key 1 when the field is empty as in the font-size case, so
        // every case changes the text.
        QTest::keyClick(field, field->text().isEmpty() ? Qt::Key_1 : Qt::Key_Backspace);
        EXPECT_FALSE(OptionForm::showsRefusal(field)) << "editing takes the mark away";
    }
}

TEST(OptionForm, AFolderThatCannotBeMadeIsRefusedAndAnUntouchedBadValueNeverBlocksOk)
{
    OptionsStation s;
    s.settings().Remote1_Port = "abc";  // hand-edited, on a tab nobody touches
    s.settings().T2bCu = 0;
    OptionForm& form = s.open();
    answerPassword("Rok$tel7bnar");
    s.clickTab(OptionForm::AdminTab);
    // A folder under /proc, which cannot be created, is refused by OK with the field named.
    type(form.adminPage->imageStorageFolder, "/proc/corvana-images");
    form.okButton->click();
    ASSERT_NE(s.refusal(), nullptr);
    EXPECT_TRUE(s.refusal()->text().startsWith("Admin \u203A Image storage \u203A Image storage folder: the folder "
                                               "\"/proc/corvana-images\" cannot be created"))
        << s.refusal()->text().toStdString();
    EXPECT_FALSE(s.shell.ctx().store.contains("Position", "ImageStorageDir"));
    s.refusal()->accept();

    // With a folder that can be made, OK goes through, and the hand-edited port on the untouched
    // Nodes tab is written back unchanged rather than refused.
    type(form.adminPage->imageStorageFolder, s.shell.ctx().AppFolder + "/store");
    form.okButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.stored().Remote1_Port, "abc");
    EXPECT_EQ(s.stored().ImageStore, s.shell.ctx().AppFolder + "/store/");
}

TEST(OptionForm, ChooseSourceShowsTheScannerSelectionAndTheChoiceIsKept)
{
    // SANE's test backend supplies the scanner devices shown in the selection.
    test::SaneTestBackend backend;
    OptionsStation s;
    OptionForm& form = s.open();
    s.clickTab(OptionForm::ScannerTab);
    bool listed = false;
    test::whenShown<SourceSelectForm>([&listed](SourceSelectForm& selection) {
        // The list fills after the dialog is shown, so the script waits for the two entries before
        // picking row 1, which is kept as test:1.
        listed = waitFor([&] { return selection.sourceList->count() == 2; });
        selection.sourceList->setCurrentRow(1);
        QTest::mouseClick(selection.okButton, Qt::LeftButton);
    });
    QTest::mouseClick(form.scannerPage->chooseSource, Qt::LeftButton);
    EXPECT_TRUE(listed) << "the scanners of SANE's test backend";
    EXPECT_EQ(s.scanner.chosenDevice(), "test:1");
    EXPECT_TRUE(form.isVisible()) << "the options stay open";
}

TEST(OptionForm, PrintersAreStoredByTheirOwnButtonsAndTheMailServerByOk)
{
    OptionsStation s;
    OptionForm& form = s.open();
    s.clickTab(OptionForm::PrintTab);
    // Registered before the Add click, because the printer editor is raised by it.
    test::whenShown<EditPrinterForm>([](EditPrinterForm& editor) {
        QTest::keyClicks(editor.nameEdit, "Film 1");
        QTest::keyClicks(editor.addressEdit, "10.0.0.9");
        QTest::keyClicks(editor.portEdit, "104");
        QTest::keyClicks(editor.calledAeEdit, "PRINTSCP");
        editor.filmSizeCombo->setCurrentIndex(1);
        QTest::mouseClick(editor.okButton, Qt::LeftButton);
    });
    QTest::mouseClick(form.printPage->addPrinter, Qt::LeftButton);
    ASSERT_EQ(form.printPage->printers->topLevelItemCount(), 1);
    // Film size index 1 shows in column 4 as 10IN x 14IN.
    EXPECT_EQ(form.printPage->printers->topLevelItem(0)->text(4), "10IN x 14IN");
    const PrinterStore printers(s.shell.ctx().store);
    EXPECT_EQ(printers.names(), QStringList{"Film 1"}) << "stored by the button, not by OK";

    type(form.printPage->mailServer, "smtp.clinic.local");
    type(form.printPage->mailRecipient, "radiology@clinic.local");
    tick(form.printPage->mailStartTls);
    form.cancelButton->click();
    EXPECT_EQ(printers.names(), QStringList{"Film 1"}) << "Cancel keeps what the buttons stored";
    // The mail server, typed in the cancelled opening, never reaches the store.
    EXPECT_FALSE(s.shell.ctx().store.contains("Mail", "SmtpServer"));

    s.open();
    ASSERT_EQ(form.printPage->printers->topLevelItemCount(), 1) << "the list is read again at every opening";
    type(form.printPage->mailServer, "smtp.clinic.local");
    type(form.printPage->mailRecipient, "radiology@clinic.local");
    // This opening starts with StartTLS on, since one tick leaves MailStartTLS false.
    tick(form.printPage->mailStartTls);
    form.printPage->printers->setCurrentItem(form.printPage->printers->topLevelItem(0));
    // Delete, like Add, writes to the store at once, before OK.
    QTest::mouseClick(form.printPage->deletePrinter, Qt::LeftButton);
    EXPECT_EQ(printers.names(), QStringList{});
    // OK then stores the mail values typed at this opening.
    form.okButton->click();
    const Settings back = s.stored();
    EXPECT_EQ(back.MailSmtpServer, "smtp.clinic.local");
    EXPECT_EQ(back.MailRecipient, "radiology@clinic.local");
    EXPECT_FALSE(back.MailStartTLS);
}

TEST(OptionForm, TheFontDialogSetsNameSizeAndStyleOfTheLabelFont)
{
    OptionsStation s;
    OptionForm& form = s.open();
    s.clickTab(OptionForm::PrintTab);
    EXPECT_EQ(form.printPage->fontName->text(), "Arial");
    EXPECT_EQ(form.printPage->fontSize->text(), "48");
    // The name field is read-only, so only the font dialog changes it.
    EXPECT_TRUE(form.printPage->fontName->isReadOnly());

    QFont seen;
    test::whenShown<QFontDialog>([&seen](QFontDialog& dialog) {
        // The dialog opens with the current label font, size 48 here.
        seen = dialog.currentFont();
        dialog.reject();
    });
    form.printPage->chooseFont->click();
    EXPECT_EQ(seen.pointSize(), 48);
    EXPECT_EQ(form.printPage->fontName->text(), "Arial") << "a cancel changes nothing";

    test::whenShown<QFontDialog>([](QFontDialog& dialog) {
        QFont chosen("DejaVu Serif", 20);
        chosen.setBold(true);
        chosen.setItalic(true);
        // Bold and italic are chosen as well, to be stored as True below.
        dialog.setCurrentFont(chosen);
        dialog.accept();
    });
    form.printPage->chooseFont->click();
    EXPECT_EQ(form.printPage->fontName->text(), "DejaVu Serif");
    EXPECT_TRUE(form.printPage->fontName->font().bold()) << "the name shows in its own style";
    EXPECT_EQ(form.printPage->fontSize->text(), "20");
    form.okButton->click();

    const SettingsStore& store = s.shell.ctx().store;
    // Each part is stored as text under Printers, the styles as True.
    EXPECT_EQ(store.text("Printers", "FontType", ""), "DejaVu Serif");
    EXPECT_EQ(store.text("Printers", "FontSize", ""), "20");
    EXPECT_EQ(store.text("Printers", "FontBold", ""), "True");
    EXPECT_EQ(store.text("Printers", "FontItalic", ""), "True");
}

TEST(OptionForm, OkAnnouncesWhatTheMainWindowAppliesAtOnce)
{
    OptionsStation s;
    // Set before opening, so the form takes 11112 as the port it started with.
    s.settings().ReceivingPort = 11112;
    OptionForm& form = s.open();
    QSignalSpy applied(&form, &OptionForm::optionsApplied);
    form.okButton->click();
    ASSERT_EQ(applied.count(), 1);
    OptionChanges nothing = applied.takeFirst().first().value<OptionChanges>();
    // OK with nothing changed still emits once, with every flag false.
    EXPECT_FALSE(nothing.commandPanels || nothing.storageService || nothing.localWorklistImport || nothing.language);

    s.open();
    s.clickTab(OptionForm::DisplayTab);
    // This tick leaves TouchScreen at 0 and marks commandPanels; the new port marks
    // storageService.
    tick(form.displayPage->touchScreen);
    s.clickTab(OptionForm::NodesTab);
    type(form.nodesPage->receivingPort, "11113");
    form.okButton->click();
    const OptionChanges changes = applied.takeFirst().first().value<OptionChanges>();
    EXPECT_TRUE(changes.commandPanels);
    EXPECT_TRUE(changes.storageService);
    // previousReceivingPort keeps 11112, the port the service must leave, while the live settings
    // already hold 11113.
    EXPECT_EQ(changes.previousReceivingPort, 11112);
    EXPECT_EQ(s.settings().ReceivingPort, 11113);
    EXPECT_EQ(s.settings().TouchScreen, 0);
}

TEST(OptionForm, AChangedReceivingPortMovesTheStorageService)
{
    OptionsStation s;
    Settings& settings = s.settings();
    // Both set before startAtLoad, so the service starts listening on a known free port, which the
    // echo below checks.
    settings.AutoListen = 1;
    settings.ReceivingPort = test::freeLoopbackPort();
    const int oldPort = settings.ReceivingPort;
    // The folder handed to StorageServiceControl is made first.
    QDir().mkpath(s.shell.ctx().AppFolder + "/scans");
    StorageServiceControl control(settings, s.shell.ctx().logger, s.shell.ctx().AppFolder + "/scans");
    control.startAtLoad();
    // As the main window applies the options.
    QObject::connect(s.form.get(), &OptionForm::optionsApplied, &control,
                     [&control](const OptionChanges& changes) {
                         // Only a change flagged storageService moves the service, away from the
                         // previous port carried in the changes.
                         if (changes.storageService)
                             control.applyOptions(changes.previousReceivingPort);
                     });
    // DCMTK's own verification client, as another node would call.
    auto echo = [](int port) {
        QProcess echoscu;
        echoscu.start("echoscu", {"-to", "5", "-ta", "5", "-td", "5", "127.0.0.1", QString::number(port)});
        return echoscu.waitForFinished(20000) && echoscu.exitStatus() == QProcess::NormalExit
            && echoscu.exitCode() == 0;
    };
    ASSERT_TRUE(echo(oldPort));

    OptionForm& form = s.open();
    s.clickTab(OptionForm::NodesTab);
    const int newPort = test::freeLoopbackPort();
    type(form.nodesPage->receivingPort, QString::number(newPort));
    form.okButton->click();

    EXPECT_EQ(control.listeningPort(), newPort);
    EXPECT_TRUE(echo(newPort));
    // The old port no longer answers: the service moved rather than adding a listener.
    EXPECT_FALSE(echo(oldPort));
}

TEST(OptionForm, ClearingTheLocalWorklistImportEndsTheRunningProgramWithoutWaitingForIt)
{
    OptionsStation s;
    const QString gdt = s.shell.ctx().AppFolder + "/gdt";
    QDir().mkpath(gdt + "/in");
    // The program and its data come from the built station folder; the data is then made readable
    // and writable by the owner.
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/gdt/zevirev", gdt + "/zevirev"));
    ASSERT_TRUE(QFile::copy(test::builtStationFolder() + "/gdt/worklist.dat", gdt + "/worklist.dat"));
    QFile::setPermissions(gdt + "/worklist.dat", QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Ticked: OK starts the program.
    OptionForm& form = s.open();
    s.clickTab(OptionForm::WorklistTab);
    tick(form.worklistPage->localAppointments);
    form.okButton->click();
    // A process id above 0 shows that OK started the program.
    const qint64 started = s.worklistImport.processId();
    ASSERT_GT(started, 0);
    // RunsProgram ties the id to the copied program, not to some other process.
    EXPECT_TRUE(ProcessUtils::RunsProgram(started, gdt + "/zevirev"));

    // Running as the start-up left it, unknown to this dialog's import: OK
    // finds it, asks it to end and returns at once.
    LocalWorklistImport fresh(s.shell.ctx().AppFolder);
    // A second form built on the fresh import, with the same settings, store and services as the
    // first.
    OptionForm other(s.settings(), s.shell.ctx().store, s.shell.ctx().AppFolder, s.shell.ctx().logger,
                     *s.shell.ctx().texts, fresh, s.centralDatabase, s.scannerDialogs);
    // Attached before OK, so the ended signal is not missed if the program ends quickly.
    QSignalSpy ended(&fresh, &LocalWorklistImport::ended);
    other.show();
    other.tabs->setCurrentIndex(OptionForm::WorklistTab);
    // This tick clears the local appointments option set at the first OK, as ImportLocalGDT 0 in
    // the store shows.
    tick(other.worklistPage->localAppointments);
    other.okButton->click();
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(fresh.isEnding()) << "OK does not wait for the program to end";
    // The program ends within waitFor's 10 seconds, and its process is gone afterwards.
    ASSERT_TRUE(waitFor([&] { return ended.count() == 1; }));
    EXPECT_FALSE(ProcessUtils::IsProcessRunning(started));
    EXPECT_EQ(s.stored().ImportLocalGDT, 0);
}

TEST(OptionForm, EveryCaptionComesFromTheLanguageDatabaseAndFitsInEveryLanguage)
{
    for (int language : {0, 1, 2}) {
        OptionsStation s(language);
        OptionForm& form = s.open();
        answerPassword("Rok$tel7bnar");  // laid out as the administrator sees it
        // The form must fit a 1280×1024 screen with 60 pixels of height to spare.
        const QSize screen(1280, 1024);
        EXPECT_LE(form.frameGeometry().width(), screen.width()) << language;
        EXPECT_LE(form.frameGeometry().height(), screen.height() - 60) << language;
        const QTabBar* bar = form.tabs->tabBar();
        // The Admin tab's right edge must lie within the bar, and each tab must be at least as
        // wide as its text.
        EXPECT_LE(bar->tabRect(OptionForm::AdminTab).right(), bar->width()) << "every tab in sight, " << language;
        for (int tab = 0; tab < OptionForm::TabCount; ++tab)
            EXPECT_GE(bar->tabRect(tab).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(tab))) << tab;

        // A named connection, removed by name at the end of each language's pass so the next pass
        // can add it again.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "captions");
        db.setDatabaseName(s.shell.ctx().AppFolder + "/GUI/guilang.dat");
        ASSERT_TRUE(db.open());
        for (int tab = 0; tab < OptionForm::TabCount; ++tab) {
            form.tabs->setCurrentIndex(tab);
            // processEvents lets the new page lay itself out before its geometry is read.
            QApplication::processEvents();
            QWidget* page = form.tabs->currentWidget();
            // Controls side by side in a page or a frame must not overlap.
            QHash<QWidget*, QList<QWidget*>> siblings;
            for (QWidget* w : page->findChildren<QWidget*>()) {
                // Hidden widgets, unnamed ones and Qt's own qt_ children are skipped.
                if (!w->isVisibleTo(&form) || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                    continue;
                const QString name = w->objectName();
                // Names starting with cmd, chk, frm or lbl need exactly one row with all three
                // language texts set, labels in tblTitles and the rest in tblComponents; a missing
                // or duplicated row fails.
                if (QRegularExpression("^(cmd|chk|frm|lbl)").match(name).hasMatch()) {
                    QSqlQuery q(db);
                    q.prepare(QString("SELECT COUNT(*) FROM %1 WHERE ComponentName = ? AND DeutschValue <> '' "
                                      "AND EnglishValue <> '' AND SvenskaValue <> ''")
                                  .arg(name.startsWith("lbl") ? "tblTitles" : "tblComponents"));
                    q.addBindValue(name);
                    ASSERT_TRUE(q.exec() && q.next());
                    EXPECT_EQ(q.value(0).toInt(), 1) << name.toStdString() << " has no text in every language";
                }
                // Labels, buttons and group boxes must be at least as wide as their minimum size
                // hint, so no caption is cut.
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)) {
                    EXPECT_GE(w->width(), w->minimumSizeHint().width())
                        << name.toStdString() << " is cut off in language " << language;
                }
                QWidget* parent = w->parentWidget();
                // Only direct children of a page or a group box are grouped, and each group is
                // compared pair by pair: four siblings give six pairs.
                if (qobject_cast<OptionsPage*>(parent) || qobject_cast<QGroupBox*>(parent))
                    siblings[parent] << w;
            }
            for (const QList<QWidget*>& shown : siblings)
                for (int i = 0; i < shown.size(); ++i)
                    for (int j = i + 1; j < shown.size(); ++j)
                        EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                            << shown[i]->objectName().toStdString() << " overlaps "
                            << shown[j]->objectName().toStdString() << " in language " << language;
        }
        // Still administrator after walking every tab.
        EXPECT_TRUE(form.isAdministrator());
        form.reject();
        db.close();
        // The handle is dropped before removeDatabase, which otherwise reports the connection as
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("captions");
    }
}
