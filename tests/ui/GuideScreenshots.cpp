// The pictures of the user's guide: the station as the executable starts it
// (splash, main window, the options dialog made hidden), on a scratch station
// folder and settings, driven with mouse clicks on its controls. Run by
// scripts/guide-screenshots on a virtual display:
//
//   guide_screenshots <station-folder> <out-folder> <language 0|1|2> <touch 0|1> [day]
//
// Without "day" it takes the main window with a patient and three exposures
// (main-<lang>-<standard|touch>.png). With "day" it also takes the day's work:
// the worklist from a worklist node (wlmscpfs), an exposure from the
// acquisition simulator, an adjusted image, a send to an archive node
// (storescp), the options for a PACS, the storage service, the scanner
// windows with SANE's test backend. A window the main window does not open
// yet is opened directly; the program says so on its output.
#include "StationApplication.h"

#include "acquisition/ScannerSource.h"
#include "acquisition/widgets/ScannerDialogs.h"
#include "core/widgets/MessageBoxReporter.h"
#include "output/ArchiveSend.h"
#include "output/PrinterStore.h"
#include "output/StorageServiceControl.h"
#include "output/widgets/PrintDialogForm.h"
#include "output/widgets/StoreStatusForm.h"
#include "output/widgets/TransferMessageBoxes.h"
#include "viewing/widgets/ViewerTools.h"
#include "worklist/WorklistApply.h"
#include "worklist/WorklistLoader.h"
#include "worklist/widgets/WorklistForm.h"
#include "acquisition/widgets/SourceSelectForm.h"
#include "core/SettingsStore.h"
#include "support/NetworkPeers.h"
#include "support/QueryPeers.h"
#include "FilmPrinter.h"
#include "ui/MainForm.h"
#include "ui/NodesOptionsPage.h"
#include "ui/OptionForm.h"
#include "ui/QueryOptionsPage.h"
#include "ui/WorklistOptionsPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <memory>

using namespace station;

namespace {

// Drives a fully started station through the scenes of the user's guide and saves a PNG of each,
// sharing state through these globals: out is the output folder, prefix the suffix every picture
// name carries, written the count of saved pictures that decides the exit code, and notes the
// record of every reported message. main writes the settings store and, for a day run, starts
// loopback peers, then starts the station and waits for its main window. Each scene first tries
// the main window's own command through press or openThrough and, when that yields nothing, builds
// the window itself and reports this through note. Watchers for modal windows are armed with
// onModal before the command that opens them, because such a dialog blocks in its own event loop
// until it closes.
QString out;
// Set once in main from the language and touch arguments; language 1 without touch gives
// "en-standard".
QString prefix;  // "en-standard"
// Raised only by a successful save; main returns 1 when it is still zero at the end.
int written = 0;
// Every message passed to note, in the order they came.
QStringList notes;

// Prints and flushes at once, so a script reading the output sees each message even if the run
// later stops without returning.
void note(const QString& text)
{
    notes << text;
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Keeps the event loop turning for the given time instead of sleeping, so repaints, timers and
// socket traffic (onModal's timer among them) go on; each round handles events for up to 20 ms and
// then sleeps 5 ms.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Checks done before each 20 ms pump: a condition already true returns at once without handling
// events, and false comes back once more than the given time has passed. Callers often assign the
// found object inside the lambda to keep it.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        pump(20);
    }
    return true;
}

// The file is out/name.png; a failed write is only reported and does not stop the run.
void save(const QPixmap& picture, const QString& name)
{
    const QString file = QStringLiteral("%1/%2.png").arg(out, name);
    if (picture.save(file)) {
        ++written;
        note(QStringLiteral("wrote %1").arg(file));
    } else {
        note(QStringLiteral("could not write %1").arg(file));
    }
}

// The whole virtual screen: a window with the dialogs in front of it.
void shootScreen(const QString& name)
{
    // The 300 ms pump lets pending paints and layouts finish; window id 0 grabs the whole screen,
    // so dialogs in front of the main window are in the picture.
    pump(300);
    save(QGuiApplication::primaryScreen()->grabWindow(0), name);
}

void shootWidget(QWidget* widget, const QString& name)
{
    pump(300);
    // Renders only this widget, so windows lying over it do not show.
    save(widget->grab(), name);
}

// First visible top-level widget of type T, and with this object name when one is given; a window
// built but not yet shown is skipped.
template <class T>
T* topLevel(const QString& objectName = {})
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && w->isVisible() && (objectName.isEmpty() || w->objectName() == objectName))
            return t;
    }
    return nullptr;
}

// Same search by object name alone, for any widget type.
QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == objectName)
            return w;
    return nullptr;
}

// Runs `act` once a modal window shows up (inside its own event loop).
void onModal(std::function<void(QWidget&)> act, int triesLeft = 300)
{
    // Runs from a timer, so it fires inside a modal dialog's nested loop; without a modal it
    // retries every 20 ms, at most triesLeft more times (300 gives about six seconds), then stops
    // silently. act receives whatever modal is active, so callers check which window it is.
    QTimer::singleShot(20, [act, triesLeft] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(*modal);
        else if (triesLeft > 0)
            onModal(act, triesLeft - 1);
    });
}

// Opens a window with a command of the main window and runs `act` on it,
// whether the command shows it modal (act runs inside its loop) or not.
// False when the command is not there or opened nothing.
bool openThrough(QWidget* window, const QString& command, const QString& objectName,
                 const std::function<void(QWidget&)>& act);

// Clicks a control of the main window the way a user does; false when it is
// not there, hidden or disabled.
bool press(QWidget* window, const QString& name)
{
    // Buttons are looked up before actions, so a button and an action with the same name resolve
    // to the button.
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        // A hidden or disabled button is not clicked, and the false result lets the caller take
        // its fallback.
        if (!button->isVisible() || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (auto* action = window->findChild<QAction*>(name)) {
        if (!action->isEnabled())
            return false;
        // Only the enabled state is checked for an action, so it is triggered even when no visible
        // widget shows it.
        action->trigger();
        return true;
    }
    return false;
}

QAbstractButton* buttonNamed(QWidget* window, const QString& name)
{
    return window->findChild<QAbstractButton*>(name);
}

bool openThrough(QWidget* window, const QString& command, const QString& objectName,
                 const std::function<void(QWidget&)>& act)
{
    // Shared so the onModal callback, which may run after this call returns, sees the same flag;
    // it lets act run at most once through either path.
    auto done = std::make_shared<bool>(false);
    // Armed before pressing: a command that opens a modal dialog returns from press only after the
    // dialog closes, so act must run from inside that loop. A modal with another object name is
    // ignored, and onModal does not retry after one, so this watcher is used up.
    onModal([done, objectName, act](QWidget& modal) {
        if (modal.objectName() == objectName && !*done) {
            *done = true;
            act(modal);
        }
    });
    if (!press(window, command)) {
        *done = true;  // disarmed: a window opened directly later is not this command's
        return false;
    }
    QWidget* shown = nullptr;
    // For a window shown without a modal loop: polls up to three seconds for a visible top-level
    // with the object name; done may already be true when the modal path ran inside press.
    waitUntil([&] { return *done || (shown = visibleTopLevel(objectName)) != nullptr; }, 3000);
    if (!*done && shown) {
        *done = true;
        act(*shown);
    }
    // True when act ran through either path, false when no window with that name came up.
    return *done;
}

// Waits up to 15 seconds; null when no MainForm became visible.
MainForm* waitForMainWindow()
{
    MainForm* main = nullptr;
    waitUntil([&] { return (main = topLevel<MainForm>()) != nullptr; }, 15000);
    return main;
}

// The number of visible strip entries; a rise shows that a new image arrived.
int stripCount(MainForm& main)
{
    return main.strip->layout().visibleCount();
}

// One exposure through the main window's X-ray command (the acquisition
// simulator answers about 1.5 s later).
bool expose(MainForm& main)
{
    // Counts every call, including those that went through the command, so each simulator run gets
    // its own seed and file: the third call writes exposure3.tif with seed 3.
    static int exposures = 0;
    ++exposures;
    const int before = stripCount(main);
    // Tries the standard toolbar command first, then the touch one.
    if (!press(&main, QStringLiteral("tbXRay_xray")) && !press(&main, QStringLiteral("cmdTouchXRay"))) {
        // What the command does: the simulator writes its exposure into the inbox.
        static bool told = false;
        // The message is printed only on the first fallback of the run.
        if (!told)
            note(QStringLiteral("X-ray: the main window has no X-ray command yet; the acquisition simulator is started directly"));
        told = true;
        const StationContext& ctx = main.session().context;
        const QString target = ctx.folders.scanFolder() + QStringLiteral("/exposure%1.tif").arg(exposures);
        // Runs the simulator to completion with no delay; any nonzero exit code counts as a failed
        // exposure.
        if (QProcess::execute(ctx.AppFolder + QStringLiteral("/acquire-sim"),
                              {QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("--seed"),
                               QString::number(exposures), target})
            != 0)
            return false;
    }
    // Both paths succeed only when the strip grows within 20 seconds.
    return waitUntil([&] { return stripCount(main) > before; }, 20000);
}

// A patient in the panel as the patient dialog leaves it.
void registerPatient(MainForm& main, const QString& id, const QString& last, const QString& first, const QString& sex,
                     const QDate& birth)
{
    // Sets the panel fields directly; the birth date is written in the current locale's short
    // format and the body part is always Knee, then the patient is stored in the database.
    AcquisitionSession& session = main.session();
    session.panel.setValue(PatientPanel::PatientID, id);
    session.panel.setValue(PatientPanel::LastName, last);
    session.panel.setValue(PatientPanel::FirstName, first);
    session.panel.setValue(PatientPanel::Sex, sex);
    session.panel.setValue(PatientPanel::BirthDate, birth.toString(QLocale().dateFormat(QLocale::ShortFormat)));
    session.panel.setValue(PatientPanel::BodyPart, QStringLiteral("Knee"));
    session.patients.addPatientToDatabase();
}

void typeInto(QLineEdit* field, const QString& text)
{
    // Selecting first makes the typed text replace what the field holds instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A patient typed in: the patient data dialog filled as the radiographer
// does, photographed and left with Cancel (the worklist brings the patient).
void patientDialogScene(MainForm& main)
{
    // Fields txtInput_0 to txtInput_3 get last name, ID, first name and birth date in that order;
    // a field that is not found is skipped.
    const auto fill = [](QWidget& dialog) {
        const QStringList values = {QStringLiteral("Bergmann"), QStringLiteral("P-1002"), QStringLiteral("Jörg"),
                                    QLocale().toString(QDate(1958, 11, 2), QLocale::ShortFormat)};
        for (int i = 0; i < values.size(); ++i)
            if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("txtInput_%1").arg(i)))
                typeInto(field, values[i]);
        if (auto* sex = dialog.findChild<QComboBox*>(QStringLiteral("cboSex")))
            sex->setCurrentIndex(std::max(0, sex->findText(QStringLiteral("M"), Qt::MatchStartsWith)));
        shootScreen(QStringLiteral("patient-dialog-") + prefix);
        // Closes with the dialog's Cancel button, or with reject when it has none.
        if (auto* cancel = dialog.findChild<QAbstractButton*>(QStringLiteral("cmdCancel")))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (auto* box = qobject_cast<QDialog*>(&dialog))
            box->reject();
    };
    if (!openThrough(&main, QStringLiteral("cmdNewPatient"), QStringLiteral("FieldEditForm"), fill))
        note(QStringLiteral("patient dialog: the main window opens no patient dialog yet; no picture"));
}

void shootWorklist(QWidget* form)
{
    auto* list = form->findChild<QTreeView*>(QStringLiteral("lvWorklist"));
    // Waits up to ten seconds for three rows, then shoots anyway; list may be null and is checked
    // only after the picture.
    waitUntil([&] { return list && list->model() && list->model()->rowCount() >= 3; }, 10000);
    shootScreen(QStringLiteral("worklist-") + prefix);
    if (!list)
        return;
    // The first patient of the day, picked with the mouse and taken over.
    const QRect row = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    if (auto* apply = form->findChild<QAbstractButton*>(QStringLiteral("cmdApply")))
        QTest::mouseClick(apply, Qt::LeftButton);
}

void worklistScene(MainForm& main)
{
    // When the command opens the worklist window, the picture is taken there and the scene waits
    // up to five seconds for the window to close after the apply click.
    if (press(&main, QStringLiteral("tbGeneral_worklist"))) {
        QWidget* form = nullptr;
        if (waitUntil([&] { return (form = visibleTopLevel(QStringLiteral("WorklistForm"))) != nullptr; }, 3000)) {
            shootWorklist(form);
            waitUntil([&] { return !form->isVisible(); }, 5000);
            return;
        }
    }
    note(QStringLiteral("worklist: the main window opens no worklist window yet; it is opened directly"));
    // The fallback builds loader, apply and form from the station's context; they live on the
    // stack and are destroyed when this function returns.
    StationContext& ctx = main.session().context;
    AcquisitionSession& session = main.session();
    const WorklistSettings settings = WorklistSettings::from(ctx.settings);
    WorklistLoader loader(settings, NetworkTimeouts::fromSettings(ctx.settings),
                          ctx.AppFolder + QStringLiteral("/gdt/worklist.dat"), ctx.logger);
    WorklistApply apply(session.patients, session.images, session.panel, session.study, session.database, ctx.logger,
                        ctx.identity);
    WorklistForm form(loader, apply, WorklistApply::Mode::NewPatient, settings, ctx.logger, ctx.store, *ctx.texts,
                      ctx.messages, ctx.identity.ApplicationTitle, &main);
    form.show();
    shootWorklist(&form);
    waitUntil([&] { return !form.isVisible(); }, 5000);
}

// Picks a body part in the main window's list, as the user does.
void pickBodypart(MainForm& main, const QString& name)
{
    // Visible combo boxes are searched before visible list widgets, and the first exact match
    // wins; a combo box is set through setCurrentIndex, a list entry is clicked.
    for (QComboBox* box : main.findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        const int index = box->findText(name);
        if (index >= 0) {
            box->setCurrentIndex(index);
            pump(100);
            return;
        }
    }
    for (QListWidget* list : main.findChildren<QListWidget*>()) {
        if (!list->isVisible())
            continue;
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        if (!items.isEmpty()) {
            // Scrolling first puts the item's rectangle inside the viewport, so the click lands on
            // it.
            list->scrollToItem(items.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
            pump(100);
            return;
        }
    }
    note(QStringLiteral("body part %1: not in the visible lists").arg(name));
}

void rightDrag(QWidget* target, QPoint from, QPoint to)
{
    // Events go synchronously to the viewer with their global position mapped; the right button is
    // held during press and moves and released on the last event.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::RightButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::RightButton);
    // Ten equal steps: with the offset (-120, -60) the fifth move lands at (-60, -30) from the
    // start.
    for (int i = 1; i <= 10; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / 10, Qt::RightButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void adjustScene(MainForm& main)
{
    // A quarter turn and a narrower, brighter window dragged with the right button.
    press(&main, QStringLiteral("tbImage_right"));
    // The drag starts at the centre of the whole viewer widget.
    QWidget* viewer = main.mainViewer;
    const QPoint centre = viewer->rect().center();
    rightDrag(viewer, centre, centre + QPoint(-120, -60));
    shootScreen(QStringLiteral("adjust-") + prefix);
}

void sendScene(MainForm& main)
{
    // Armed before the send, since the confirmation may come as a modal box; whatever modal shows
    // up is photographed and accepted.
    onModal([](QWidget& box) {
        shootScreen(QStringLiteral("send-") + prefix);
        if (auto* dialog = qobject_cast<QDialog*>(&box))
            dialog->accept();
    });
    // After the command, two seconds of events let the transfer and its messages run.
    if (press(&main, QStringLiteral("tbXRay_send"))) {
        pump(2000);
        return;
    }
    note(QStringLiteral("send: the main window has no send command yet; the image on screen is sent directly"));
    StationContext& ctx = main.session().context;
    TransferMessageBoxes boxes(&main, ctx.identity.ApplicationTitle, ctx.identity.ApplicationTitle);
    ArchiveSend send(ctx.settings, ctx.logger, ctx.messages, main.session().database, boxes, {});
    // The fallback sends the image the viewer tools treat as current.
    const ToolkitImage shown = main.viewerTools->CurrentImage();
    send.SendImage({}, &shown);
    pump(500);
}

void clickTab(OptionForm& options, int tab)
{
    // Clicks the centre of the tab's rectangle on the bar, then pumps so the page switch is
    // painted.
    QTabBar* bar = options.tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    pump(100);
}

// The print dialog with the film printer of the example (dcmprscp), printing.
void shootPrint(QWidget& window)
{
    auto* form = qobject_cast<PrintDialogForm*>(&window);
    if (!form)
        return;
    // Centring on the available screen makes the full-screen grab show the whole dialog.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form->move(screen.center() - form->rect().center());
    // The spy exists before the click, so a printed signal emitted during it is still recorded.
    QSignalSpy printed(form, &PrintDialogForm::printed);
    QTest::mouseClick(form->printButton, Qt::LeftButton);
    if (!waitUntil([&] { return !printed.isEmpty(); }, 30000))
        note(QStringLiteral("print: the film printer did not confirm the print"));
    // The picture is taken whether or not the printer confirmed.
    shootScreen(QStringLiteral("print-") + prefix);
    QTest::mouseClick(form->closeButton, Qt::LeftButton);
}

void printScene(MainForm& main, int printerPort)
{
    StationContext& ctx = main.session().context;
    // One printer entry pointing at the test film printer on loopback is written, and the name
    // list holds only that entry.
    PrinterStore printers(ctx.store);
    printers.write(PrinterEntry{QStringLiteral("Film printer, X-ray 2"), QStringLiteral("127.0.0.1"),
                                QString::number(printerPort), test::FilmPrinter::aeTitle(), 2, 0, 1});
    printers.setNames({QStringLiteral("Film printer, X-ray 2")});
    if (openThrough(&main, QStringLiteral("tbImage_print"), QStringLiteral("PrintDialogForm"), shootPrint))
        return;
    note(QStringLiteral("print: the main window has no print command yet; the print dialog is opened directly"));
    PrintDialogForm form(*ctx.texts, ctx.messages, ctx.logger, ctx.settings, ctx.store, ctx.identity.ApplicationTitle,
                         main.viewerTools->CurrentImage(), main.imageComment->toPlainText(), &main);
    form.show();
    shootPrint(form);
}

void fillPacsExample(OptionForm& options)
{
    // The dialog is centred before the first shot; scanner, query and worklist pages are grabbed
    // as the widget, the nodes page as the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    options.move(screen.center() - options.rect().center());
    clickTab(options, OptionForm::ScannerTab);
    shootWidget(&options, QStringLiteral("options-scanner-") + prefix);
    clickTab(options, OptionForm::NodesTab);
    // The worked example: an Orthanc on another machine as archive node 1.
    NodesOptionsPage* nodes = options.nodesPage;
    const auto type = typeInto;
    type(nodes->localAeTitle, QStringLiteral("CORVANA"));
    type(nodes->nodeAeTitle[0], QStringLiteral("ORTHANC"));
    type(nodes->nodeAddress[0], QStringLiteral("192.168.10.20"));
    type(nodes->nodePort[0], QStringLiteral("4242"));
    // Only node 0 is filled; every other node is cleared so the picture shows a single archive.
    for (int n = 1; n < NodesOptionsPage::NodeCount; ++n) {
        nodes->nodeAeTitle[n]->clear();
        nodes->nodeAddress[n]->clear();
        nodes->nodePort[n]->clear();
    }
    type(nodes->receivingPort, QStringLiteral("11112"));
    // The checkbox is clicked only when unchecked, so the click never turns it off; the point lies
    // near the left edge at half height.
    if (!nodes->receiveAtStart->isChecked())
        QTest::mouseClick(nodes->receiveAtStart, Qt::LeftButton, {}, QPoint(8, nodes->receiveAtStart->height() / 2));
    shootScreen(QStringLiteral("options-pacs-") + prefix);
    // The same Orthanc answers patient queries; the worklist comes from the practice's RIS.
    clickTab(options, OptionForm::QueryTab);
    QueryOptionsPage* query = options.queryPage;
    if (!query->activateQuery->isChecked())
        QTest::mouseClick(query->activateQuery, Qt::LeftButton, {}, QPoint(8, query->activateQuery->height() / 2));
    type(query->patientQueryAeTitle, QStringLiteral("ORTHANC"));
    type(query->patientQueryAddress, QStringLiteral("192.168.10.20"));
    type(query->patientQueryPort, QStringLiteral("4242"));
    shootWidget(&options, QStringLiteral("options-query-") + prefix);
    clickTab(options, OptionForm::WorklistTab);
    WorklistOptionsPage* worklist = options.worklistPage;
    type(worklist->node[WorklistOptionsPage::LocalAeTitle], QStringLiteral("CORVANA"));
    type(worklist->node[WorklistOptionsPage::RemoteAeTitle], QStringLiteral("RIS"));
    type(worklist->node[WorklistOptionsPage::RemoteAddress], QStringLiteral("192.168.10.30"));
    type(worklist->node[WorklistOptionsPage::RemotePort], QStringLiteral("104"));
    type(worklist->stationName, QStringLiteral("ROOM2"));
    type(worklist->modality, QStringLiteral("CR"));
    shootWidget(&options, QStringLiteral("options-worklist-") + prefix);
    // The dialog is closed with reject rather than accept.
    options.reject();
}

void optionsScene(MainForm& main)
{
    // Windows other than an OptionForm are ignored.
    const auto act = [](QWidget& window) {
        if (auto* options = qobject_cast<OptionForm*>(&window))
            fillPacsExample(*options);
    };
    if (openThrough(&main, QStringLiteral("mnuOptions"), QStringLiteral("OptionForm"), act))
        return;
    // The fallback shows an OptionForm that already exists as a child of the main window.
    auto* options = main.findChild<OptionForm*>();
    if (!options) {
        note(QStringLiteral("options: no options dialog"));
        return;
    }
    note(QStringLiteral("options: the main window has no options command yet; the dialog is shown directly"));
    options->show();
    fillPacsExample(*options);
}

void shootStoreStatus(QWidget& form)
{
    // Listening is started before the picture when the start button exists.
    if (auto* start = form.findChild<QAbstractButton*>(QStringLiteral("cmdStartListen")))
        QTest::mouseClick(start, Qt::LeftButton);
    shootWidget(&form, QStringLiteral("store-status-") + prefix);
    form.close();
}

void storageServiceScene(MainForm& main)
{
    StationContext& ctx = main.session().context;
    // The port of the guide's example, or another one where it is taken.
    ctx.settings.ReceivingPort = test::acceptsConnections(11112) ? test::freeLoopbackPort() : 11112;
    if (openThrough(&main, QStringLiteral("mnuViewRcvStatus"), QStringLiteral("StoreStatusForm"), shootStoreStatus))
        return;
    note(QStringLiteral("storage service: no visible command of the main window opens the store status dialog (its menu entry is hidden); it is opened directly"));
    // The fallback's control is stopped after the form has been photographed.
    StorageServiceControl control(ctx.settings, ctx.logger, ctx.folders.scanFolder());
    StoreStatusForm form(control, ctx.settings, *ctx.texts, ctx.logger, ctx.identity.ApplicationTitle, &main);
    form.show();
    shootStoreStatus(form);
    control.stopListening();
}

void scannerScene(MainForm& main)
{
    // Always driven directly, without a main window command.
    note(QStringLiteral("scanner: the scanner windows are driven directly (SANE's test backend)"));
    StationContext& ctx = main.session().context;
    ScannerSource scanner(ctx.store, ctx.logger);
    MessageBoxReporter reporter(&main, ctx.identity.ApplicationTitle);
    ScannerDialogs dialogs(scanner, *ctx.texts, ctx.logger, reporter, &main);
    // Armed before selectSource, whose dialog runs modally; it waits up to ten seconds for at
    // least two sources, picks the first row and confirms.
    onModal([](QWidget& modal) {
        auto* form = qobject_cast<SourceSelectForm*>(&modal);
        if (!form)
            return;
        waitUntil([&] { return form->sourceList->count() >= 2; }, 10000);
        form->sourceList->setCurrentRow(0);
        shootWidget(form, QStringLiteral("scanner-select-") + prefix);
        QTest::mouseClick(form->okButton, Qt::LeftButton);
    });
    // Without a chosen source the scan and its pictures are skipped.
    if (!dialogs.selectSource()) {
        note(QStringLiteral("scanner: no scanner chosen"));
        return;
    }
    const int before = stripCount(main);
    scanner.scanWithDeviceOptions(ScannerSource::targetPath(ctx.folders.scanFolder()));
    // The settings window must be visible within ten seconds before its picture and the scan
    // click.
    if (!waitUntil([&] { return dialogs.optionsForm() && dialogs.optionsForm()->isVisible(); }, 10000)) {
        note(QStringLiteral("scanner: the scanner's settings did not appear"));
        return;
    }
    ScannerOptionsForm* form = dialogs.optionsForm();
    shootWidget(form, QStringLiteral("scanner-settings-") + prefix);
    QTest::mouseClick(form->scanButton, Qt::LeftButton);
    // The scanned picture counts as arrived when the strip grows within 30 seconds.
    if (waitUntil([&] { return stripCount(main) > before; }, 30000))
        shootScreen(QStringLiteral("scanned-") + prefix);
    else
        note(QStringLiteral("scanner: the scanned picture did not arrive"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The application exists before the argument check; quitting on the last closed window is off,
    // so closing dialogs between scenes does not end the run.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenex"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Exit code 2 for wrong usage; 1 for a missing main window or no written picture.
    if (argc < 5) {
        std::fprintf(stderr, "usage: guide_screenshots <station-folder> <out-folder> <language 0|1|2> <touch 0|1> [day]\n");
        return 2;
    }
    const QString appFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int language = QString::fromLatin1(argv[3]).toInt();
    // Only "1" selects touch. A language outside 0 to 2 gives an empty language part, so language
    // 5 yields "-standard".
    const bool touch = QString::fromLatin1(argv[4]) == QLatin1String("1");
    const bool day = argc > 5 && QString::fromLatin1(argv[5]) == QLatin1String("day");
    prefix = QStringList{"de", "en", "sv"}.value(language) + (touch ? "-touch" : "-standard");
    QDir().mkpath(out);

    // The peers of the day's work, on loopback.
    const QDate today = QDate::currentDate();
    std::unique_ptr<test::WorklistNode> worklistNode;
    std::unique_ptr<test::PeerProcess> archive;
    std::unique_ptr<test::FilmPrinter> filmPrinter;
    QTemporaryDir archived;
    // The settings are written to the default store path that StationApplication is then started
    // with.
    SettingsStore store(SettingsStore::defaultPath());
    store.setText("GUI", "Language", QString::number(language));
    store.setText("GUI", "TouchScreen", touch ? "1" : "0");
    store.setText("GUI", "Maximized", "-1");
    store.setText("Viduzodur", "LocalAET", "CORVANA");
    // The peers are only started for a day run and live until main returns. The worklist node
    // serves three steps scheduled today; storescp stores into a temporary folder; the worklist
    // settings and remote node 1 point at their loopback ports.
    if (day) {
        worklistNode = std::make_unique<test::WorklistNode>(std::vector<test::ScheduledStep>{
            {"ISO_IR 100", QStringLiteral("Lindqvist^Maja"), "P-1001", "19720314", "F", "ACC-2301", today, "081500",
             "CORVANA", "CR"},
            {"ISO_IR 100", QStringLiteral("Bergmann^Jörg"), "P-1002", "19581102", "M", "ACC-2302", today, "091000",
             "CORVANA", "CR"},
            {"ISO_IR 100", QStringLiteral("Okafor^Grace"), "P-1003", "19890730", "F", "ACC-2303", today, "103000",
             "CORVANA", "CR"},
        });
        store.setText("Worklist", "LocalAET", "CORVANA");
        store.setText("Worklist", "RemoteAET", test::WorklistNode::AeTitle);
        store.setText("Worklist", "RemoteIP", "127.0.0.1");
        store.setText("Worklist", "RemotePort", QString::number(worklistNode->port()));
        store.setText("Worklist", "Station", "ROOM2");
        store.setText("Worklist", "Modality", "CR");
        archive = std::make_unique<test::PeerProcess>(
            QStringLiteral("storescp"),
            QStringList{QStringLiteral("--aetitle"), QStringLiteral("PACS"), QStringLiteral("--output-directory"),
                        archived.path()});
        filmPrinter = std::make_unique<test::FilmPrinter>();
        store.setText("Viduzodur", "Remote1_AET", "PACS");
        store.setText("Viduzodur", "Remote1_IP", "127.0.0.1");
        store.setText("Viduzodur", "Remote1_Port", QString::number(archive->port()));
    }


    StationApplication station(appFolder, SettingsStore::defaultPath(), sinceStart);
    station.start();
    // The whole run needs the main window; without it nothing is photographed.
    MainForm* main = waitForMainWindow();
    if (!main) {
        std::fprintf(stderr, "the main window did not appear\n");
        return 1;
    }
    // A second of events lets the main window settle before the first scene.
    pump(1000);

    if (day) {
        patientDialogScene(*main);
        worklistScene(*main);
    }
    // A patient is registered only when the panel still has no patient ID, as in a run without day
    // or when the worklist filled none.
    if (main->session().panel.value(PatientPanel::PatientID).isEmpty())
        registerPatient(*main, QStringLiteral("P-1001"), QStringLiteral("Lindqvist"), QStringLiteral("Maja"),
                        QStringLiteral("F"), QDate(1972, 3, 14));
    pickBodypart(*main, QStringLiteral("Knee"));
    // A missing exposure is only reported; the main picture is taken regardless.
    for (int i = 0; i < 3; ++i)
        if (!expose(*main))
            note(QStringLiteral("X-ray: exposure %1 did not arrive").arg(i + 1));
    shootScreen(QStringLiteral("main-") + prefix);
    if (day) {
        adjustScene(*main);
        sendScene(*main);
        // filmPrinter exists only in a day run, which is the only case this line is reached.
        printScene(*main, filmPrinter->port());
        optionsScene(*main);
        storageServiceScene(*main);
        scannerScene(*main);
    }

    std::printf("%d pictures in %s\n", written, qPrintable(out));
    // endProcess is replaced by an empty function before ExitApplication, so nothing it held runs
    // at exit.
    main->endProcess = [] {};
    main->ExitApplication();
    // Success means at least one picture was written.
    return written > 0 ? 0 : 1;
}
