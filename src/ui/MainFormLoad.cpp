#include "ui/MainForm.h"
#include "ui/CaptionLoader.h"

#include "acquisition/ImportJournal.h"
#include "core/BodypartCatalog.h"
#include "core/ErrorGuard.h"
#include "core/ProcessUtils.h"
#include "core/RegistryImport.h"
#include "core/SettingsPersistence.h"
#include "core/widgets/MessageBoxReporter.h"
#include "database/widgets/CleanUpDialogs.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/ExitCleanUp.h"
#include "database/widgets/FreeSpaceCheck.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "output/StorageServiceControl.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <exception>

namespace station {

void MainForm::loadStation()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm Form_Load"));
    const QString& app = ctx_.AppFolder;

    guard.step([&] { ctx_.MammoViewSelection = -1; });
    guard.step([&] { LoadTags(); });
    guard.step([&] {
        ctx_.FormLoading = true;
        mainTabs->setFixedWidth(4000 / TwipsPerPixel);
    });
    guard.step([&] { RegistryImport::runOnce(app, ctx_.store); });
    guard.step([&] { ctx_.folders.ensurePatientIdSeed(); });
    guard.step([&] {
        setWindowTitle(ctx_.identity.ApplicationTitle + QLatin1Char(' ') + ctx_.identity.VersionText);
        if (!ctx_.identity.IconPath.isEmpty())
            setWindowIcon(QIcon(ctx_.identity.IconPath));
    });
    guard.step([&] { statusPanels[3]->setText(ctx_.identity.CopyrightText); });
    // Grey until a patient is current: X-ray then only says why nothing happens.
    guard.step([&] { acquisition_->setXrayButtonImage(AcquisitionCommands::NotReadyImage); });
    guard.step([&] {
        SettingsPersistence::LoadSettings(ctx_.store, app, ctx_.settings);
        move(qRound(ctx_.settings.x / TwipsPerPixel), qRound(ctx_.settings.y / TwipsPerPixel));
    });
    guard.step([&] {
        const QStringList failed = ctx_.folders.createStartFolders(ctx_.settings.ImageStore);
        if (!failed.isEmpty())
            throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + failed.join(QStringLiteral(", ")));
    });
    // An import that a stopped run left half done is completed or undone first.
    guard.step([&] { ImportJournal(ctx_.AppFolder).recover(session_->database, ctx_.folders, ctx_.logger); });
    guard.step([&] { ctx_.folders.moveInboxLeftovers(ctx_.logger, guard.source()); });
    guard.step([&] {
        const QStringList failed = ctx_.folders.createRawFolders();
        if (!failed.isEmpty())
            throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + failed.join(QStringLiteral(", ")));
    });
    guard.step([&] { ctx_.folders.ensurePatientDatabase(); });
    guard.step([&] { ctx_.ViewerLayout = 1; });
    guard.step([&] { hookBuildCaptionsAndLayout(); });
    guard.step([&] { loadBodyparts(); });
    guard.step([&] {
        if (ctx_.settings.AutoListen == 1 && ctx_.settings.ReceivingPort > 0)
            hookStartStorageService();
    });
    guard.step([&] { applyCommandPanels(); });
    guard.step([&] { applyWindowPlacement(); });
    guard.step([&] {
        const int tab = ctx_.settings.InitTab;
        if (tab >= 0 && tab < mainTabs->count() && mainTabs->isTabEnabled(tab))
            mainTabs->setCurrentIndex(tab);
    });
    guard.step([&] {
        ctx_.FormLoading = false;
        if (windowState() & Qt::WindowMaximized) {
            // Kiosk set-ups run without a window manager that would honour
            // the maximised state: fill the screen ourselves.
            if (const QScreen* screen = this->screen())
                setGeometry(screen->availableGeometry());
            showMaximized();
        } else {
            show();
        }
    });
    guard.step([&] { checkFreeSpace(); });
    guard.step([&] { startLocalWorklistImport(); });
    guard.step([&] {
        if (ctx_.settings.SecDisp == 1)
            hookShowSecondaryDisplay();
    });
    // The scanner selection, the last step, comes from the application once the window is up.
}

void MainForm::hookBuildCaptionsAndLayout()
{
    // Each caption whose look-up fails keeps its design text. Only the first
    // failure is logged: without a language database every look-up fails,
    // and one line says all there is to say.
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm InitFormControls"));
    CaptionLoader captions(*ctx_.texts);
    for (int i = 0; i < mainTabs->count(); ++i)
        captions.component(QStringLiteral("MainTabs_%1").arg(i),
                           [&](const QString& text) { mainTabs->setTabText(i, text); });
    captions.title(QStringLiteral("Statusbar1.Images"), [&](const QString& text) { strip->imagesWord = text; });
    mainStatusBar->loadCaptions(captions);
    QString tagColumns[2] = {QStringLiteral("Description"), QStringLiteral("Value")};
    captions.title(QStringLiteral("lvTags.Column(1)"), [&](const QString& text) { tagColumns[0] = text; });
    captions.title(QStringLiteral("lvTags.Column(2)"), [&](const QString& text) { tagColumns[1] = text; });
    tagView->setColumnTitles(tagColumns[0], tagColumns[1]);
    for (QPushButton* b : {newPatientButton, newStudyButton, editPatientButton, importButton})
        captions.component(b->objectName(), [&](const QString& text) { b->setText(text); });
    captions.component(QStringLiteral("tbXRay_send"), [&](const QString& text) { strip->cmdSendIMGs->setText(text); });
    standardPanel->loadCaptions(captions);
    touchPanel->loadCaptions(captions);
    menus->loadCaptions(captions);
    databaseBrowser->loadCaptions(captions);
    databaseBrowser->showStoredSearchMode();
    session_->panel.loadLabels(*ctx_.texts, ctx_.settings.PatientCaptions);
    // The browser's columns are named like the patient panel's rows.
    databaseBrowser->showPanelLabels();
    captions.logFirstFailure(guard);
    // The side panel is as wide as its widest command panel in this language.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    mainTabs->setFixedWidth(std::max({4000 / TwipsPerPixel, standardPanel->sizeHint().width() + 16 + scrollBar,
                                     touchPanel->sizeHint().width() + 16 + scrollBar}));
}

void MainForm::loadBodyparts()
{
    bodyparts->load(BodypartCatalog::read(ctx_.AppFolder));
}

void MainForm::applyCommandPanels()
{
    const bool touch = ctx_.settings.TouchScreen == 1;
    touchPanel->setVisible(touch);
    cmdTouchPreviewUp->setVisible(touch);
    cmdTouchPreviewDown->setVisible(touch);
    standardPanel->setVisible(!touch);
    viewPositions->setVisible(ctx_.settings.MammoButtons != 0);
}

void MainForm::applyWindowPlacement()
{
    const SettingsStore& store = ctx_.store;
    const auto maximized = SettingsStore::toSmallInt(store.text(QStringLiteral("GUI"), QStringLiteral("Maximized"), QStringLiteral("1")));
    if (maximized && *maximized == 0) {
        auto twips = [&](const char* key, int fallback) {
            const auto v = SettingsStore::toInt(store.text(QStringLiteral("GUI"), QString::fromLatin1(key), QString::number(fallback)));
            return v ? *v : fallback;
        };
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const int left = twips("WinLeft", 0), top = twips("WinTop", 0);
        const int width = twips("WinWidth", this->width() * TwipsPerPixel);
        const int height = twips("WinHeight", this->height() * TwipsPerPixel);
        move(left / TwipsPerPixel, top / TwipsPerPixel);
        if (width > 0 && height > 0)
            resize(width / TwipsPerPixel, height / TwipsPerPixel);
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainForm::storeWindowPlacement()
{
    // The load's own moves and a minimised window are no placement to come back to.
    if (ctx_.FormLoading || !isVisible() || isMinimized())
        return;
    SettingsStore& store = ctx_.store;
    const QString gui = QStringLiteral("GUI");
    if (isMaximized()) {
        store.setText(gui, QStringLiteral("Maximized"), QStringLiteral("1"));
        return;
    }
    store.setText(gui, QStringLiteral("Maximized"), QStringLiteral("0"));
    store.setText(gui, QStringLiteral("WinLeft"), QString::number(x() * TwipsPerPixel));
    store.setText(gui, QStringLiteral("WinTop"), QString::number(y() * TwipsPerPixel));
    store.setText(gui, QStringLiteral("WinWidth"), QString::number(width() * TwipsPerPixel));
    store.setText(gui, QStringLiteral("WinHeight"), QString::number(height() * TwipsPerPixel));
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    storeWindowPlacement();
}

void MainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        storeWindowPlacement();
}

void MainForm::checkFreeSpace()
{
    FreeSpaceCheck check(*databaseWindows_, *cleanUpDialogs_, this);
    check.freeSpace = freeSpace;
    check.run();
}

// Listens when "AutoListen" is 1 and the port above 0; a port in use is
// logged by the load step and the station runs without receiving.
void MainForm::hookStartStorageService() { storage_->startAtLoad(); }

void MainForm::hookStopStorageService() { storage_->stopListening(); }

void MainForm::startLocalWorklistImport()
{
    if (ctx_.settings.ImportLocalGDT != 1)
        return;
    const QString program = ctx_.AppFolder + QStringLiteral("/gdt/zevirev");
    const qint64 pid = ProcessUtils::FindProcessByPath(program);
    if (ProcessUtils::IsProcessRunning(pid)) {
        localWorklistImportPid = pid;
        return;
    }
    qint64 started = 0;
    if (!QProcess::startDetached(program, {}, ctx_.AppFolder + QStringLiteral("/gdt"), &started))
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + program);
    localWorklistImportPid = started;
}

void MainForm::ExitApplication()
{
    if (exiting_)
        return;
    exiting_ = true;
    // Exit steps are guarded one by one and never logged: a failing step must
    // not keep the next ones from saving and moving the user's images.
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    step([&] {
        if (ctx_.StoreListening) {
            hookStopStorageService();
            ctx_.StoreListening = false;
        }
    });
    step([&] { inboxTimer.stop(); });
    step([&] {
        if (ctx_.settings.SecDisp == 1)
            hookCloseSecondaryDisplay();
    });
    step([&] {
        // Also moves edited copies that still wait, from this run or an earlier one.
        hookSaveShownImage();
    });
    step([&] { hookClearStudy(); });
    step([&] { ctx_.folders.moveExportDicomsToImageStore(ctx_.settings.ImageStore); });
    step([&] {
        QCoreApplication::processEvents();
        StationFolders::emptyFolder(ctx_.folders.exportFolder());
        QCoreApplication::processEvents();
        StationFolders::emptyFolder(ctx_.folders.processingFolder());
    });
    step([&] {
        ExitCleanUp(*databaseWindows_, *cleanUpDialogs_).run();
    });
    step([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this)
                w->close();
        close();
    });
    if (endProcess)
        endProcess();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // A send waits for its node with the window's events running: closing
    // now would end the study under it.
    if (send_ && send_->isBusy()) {
        event->ignore();
        return;
    }
    ctx_.store.setText(QStringLiteral("GUI"), QStringLiteral("WinLeft"), QString::number(x() * TwipsPerPixel));
    ctx_.store.setText(QStringLiteral("GUI"), QStringLiteral("WinTop"), QString::number(y() * TwipsPerPixel));
    SaveTags();
    if (!exiting_) {
        // A close by the user goes through the orderly shutdown instead.
        event->ignore();
        ExitApplication();
        return;
    }
    event->accept();
}

}  // namespace station
