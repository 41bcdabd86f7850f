#include "ui/MainForm.h"

#include "core/BodypartCatalog.h"
#include "core/ErrorGuard.h"
#include "core/ProcessUtils.h"
#include "core/RegistryImport.h"
#include "core/SettingsPersistence.h"
#include "core/widgets/MessageBoxReporter.h"
#include "core/dicom_toolkit/ToolkitImageList.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QApplication>
#include <QCloseEvent>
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

MainForm::MainForm(StationContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context)
{
    setObjectName(QStringLiteral("MainForm"));
    endProcess = [] { QCoreApplication::exit(0); };
    freeSpace = [this] { return QStorageInfo(ctx_.AppFolder).bytesAvailable(); };
    buildControls();
    Timer1.setInterval(1000);
    session_ = std::make_unique<AcquisitionSession>(ctx_);
    wireStrip();
    wireSession();
    wireViewerTools();
}

void MainForm::wireStrip()
{
    strip = new ExposureStrip(ctx_, session_->patients, session_->study, centralWidget());
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, strip);
    strip->viewer = DV0;
    cmdTouchPreviewUp = strip->cmdTouchPreviewUp;
    cmdTouchPreviewDown = strip->cmdTouchPreviewDown;
    showNewestImage = [this](const QString& path) { loadNewestImage(path); };
    ExposureStrip::Hooks& hooks = strip->hooks;
    hooks.showNewestImage = [this](const QString& path) {
        if (showNewestImage)
            showNewestImage(path);
    };
    hooks.showStripImage = [this](int index, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            showNewestImage(strip->layout().entry(index).path);
    };
    hooks.setStatusText = [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            statusPanels[panel - 1]->setText(text);
    };
    session_->creation.hooks.createThumbnailImage = [this](const QString& path) { strip->CreateThumbnailImage(path); };

    PatientWindowHooks& window = session_->window;
    window.commentText = [this] { return txtImageComment->toPlainText(); };
    window.setCommentText = [this](const QString& text) { txtImageComment->setPlainText(text); };
    window.hideThumbnailFrame = [this] { strip->hideSelectionFrame(); };
    window.removeThumbnails = [this] { strip->removeThumbnails(); };
    window.resetStripAndViewer = [this] {
        strip->resetStrip();
        DV0->clearImages();
    };
    window.clearSecondaryDisplay = [this] {
        if (secondary_)
            secondary_->clearImages();
    };
    window.setSecondaryCaption = [this](const QString& caption) { secondaryForm()->setWindowTitle(caption); };
    window.resetStripScroll = [this] { strip->resetScroll(); };
    window.stripImagePaths = [this] { return strip->imagePaths(); };
}

void MainForm::loadNewestImage(const QString& path)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm LoadLastImage"));
    int index = strip->layout().count() - 1;
    while (index > 0 && strip->layout().entry(index).path != path)
        --index;
    strip->setSelectedThumbnail(index);
    strip->setPopupThumbnail(index);
    guard.step([&] {
        viewerTools->FirstStripIndex = index > 0 ? index : 1;
        viewerTools->LoadImages2(path, 0);
        if (ctx_.settings.SecDisp == 1 && DV0->imageCount() > 0) {
            secondaryForm()->ShowImage(DV0->image(1));
            if (secondary_->isMinimized())
                secondary_->showNormal();
        }
    });
    DV0->refresh();
    guard.step([&] {
        // Blue frame for an image not yet archived, green once the first node has it.
        const ToolkitImage shown = DV0->image(1);
        session_->database.OpenPatientDatabase();
        const auto archived = session_->database.QueryPatientDatabase(
            [&](PatientDatabase& d) { return d.archivedState(shown.instanceUid()); });
        session_->database.ClosePatientDatabase();
        const bool isArchived = archived && *archived && std::abs(**archived) == 1;
        strip->placeSelectionFrame(index, isArchived ? QColor(0, 255, 0) : QColor(68, 68, 255));
    });
}

SecondaryForm* MainForm::secondaryForm()
{
    if (!secondary_) {
        secondary_ = new SecondaryForm(ctx_, this);
        secondary_->mainViewer = DV0;
        // Its right-button gestures borrow the viewer tools.
        SecondaryForm::ToolHooks& borrowed = secondary_->tools;
        borrowed.useViewer = [this](DicomViewer* viewer) { viewerTools->useViewer(viewer); };
        borrowed.mouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseDownEvent(b, m, p);
        };
        borrowed.mouseMove = [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseMoveEvent(b, m, p);
        };
        borrowed.mouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
            viewerTools->DoMouseUpEvent(b, m, p);
        };
    }
    return secondary_;
}

void MainForm::hookShowSecondaryDisplay()
{
    secondaryForm()->Form_Load();
}

void MainForm::hookCloseSecondaryDisplay()
{
    if (!secondary_)
        return;
    secondary_->clearImages();
    secondary_->close();
}

void MainForm::wireViewerTools()
{
    imageUpdate_ = std::make_unique<DicomImageUpdate>(ctx_, session_->patients, session_->study, tags_);
    viewerTools = new ViewerTools(ctx_, this);
    viewerTools->attach(DV0);
    imageUpdate_->currentImage = [this] { return viewerTools->CurrentImage(); };
    imageUpdate_->screen = [this] {
        DicomImageUpdate::Screen screen;
        screen.holdsImage = DV0->imageCount() > 0;
        screen.firstImage = DV0->image(1);
        screen.comment = txtImageComment->toPlainText();
        return screen;
    };
    ViewerTools::Hooks& h = viewerTools->hooks;
    h.stripCount = [this] { return strip->layout().count() - 1; };
    h.stripPath = [this](int i) {
        return i >= 1 && i < strip->layout().count() ? strip->layout().entry(i).path : QString();
    };
    h.placeStripFrame = [this](int i) {
        strip->setSelectedThumbnail(i);
        strip->placeSelectionFrame(i, strip->Shape1->palette().color(QPalette::WindowText));
    };
    h.buildLabels = [this](ToolkitImage& image) {
        ViewerLabels::build(image, session_->panel, ctx_.settings.VerticalRuler, ViewerGrid::panelHeight(*DV0));
    };
    h.buildBlankLabels = [](ToolkitImage& image) { ViewerLabels::buildBlank(image); };
    h.loadPatientData = [this](const ToolkitImage& image) { session_->patients.LoadPatientData(image); };
    h.setStatusText = [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            statusPanels[panel - 1]->setText(text);
    };
    h.setCommentText = [this](const QString& text) { txtImageComment->setPlainText(text); };
    h.askYesNo = [this](int message) {
        return QMessageBox::question(this, ctx_.identity.ApplicationTitle, ctx_.messages.text(message))
               == QMessageBox::Yes;
    };
    h.showOnSecondary = [this](const ToolkitImage& image) {
        secondaryForm()->ShowImage(image);
        if (secondary_->isMinimized())
            secondary_->showNormal();
    };
    h.secondaryViewer = [this] { return secondary_ ? secondary_->dv2 : nullptr; };
    h.updateDicomImage = [this](ToolkitImage& image) { imageUpdate_->UpdateDicomImages(image); };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    // After the tools' own handling of a release: the secondary display follows the window.
    connect(DV0, &DicomViewer::mouseReleased, this, [this] {
        if (secondary_)
            secondary_->mirrorWindow(viewerTools->CurrentImage());
    });

    const auto saveShown = [this] { return viewerTools->saveShownImage(); };
    session_->creation.hooks.saveCurrentImage = saveShown;
    session_->window.saveShownImage = saveShown;
    session_->window.resetStripAndViewer = [this] {
        strip->resetStrip();
        viewerTools->clearViewer();
    };
    strip->hooks.saveShownImage = saveShown;
    strip->hooks.clearViewer = [this] { viewerTools->clearViewer(); };
    strip->hooks.showStripImage = [this](int index, Qt::MouseButton button) {
        viewerTools->ImgPrev_MouseDown(index, button);
    };
}

void MainForm::hookSaveShownImage()
{
    viewerTools->saveShownImageAtExit();
}

void MainForm::wireSession()
{
    ListView1->setModel(&session_->panel);
    ListView1->horizontalHeader()->moveSection(PatientPanel::LabelColumn, 0);  // label first, then the value
    ListView1->horizontalHeader()->setStretchLastSection(true);
    ScanFolderWatcher& watcher = session_->watcher;
    watcher.setStatusText = [this](const QString& text) {
        statusPanels[0]->setText(text);
        statusPanels[0]->repaint();
    };
    watcher.processEvents = [] { QCoreApplication::processEvents(); };
    watcher.setTimerEnabled = [this](bool on) {
        // The tick that the exit stopped must not start the timer again.
        if (on && !exiting_)
            Timer1.start();
        else
            Timer1.stop();
    };
    watcher.messageText = [this](int n) { return ctx_.messages.text(n); };
    connect(&Timer1, &QTimer::timeout, this, [this] { session_->watcher.Timer1_Timer(); });

    ImageCreation::Hooks& creation = session_->creation.hooks;
    creation.selectedBodypart = [this] { return cmbBodypart->currentText(); };
    creation.processEvents = [] { QCoreApplication::processEvents(); };
    creation.setWaitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    session_->pipeline.checkFreeSpace = [this] { checkFreeSpace(); };

    PatientWindowHooks& window = session_->window;
    window.setCaption = [this](const QString& caption) { setWindowTitle(caption); };
    window.setStatusText = [this](int panel, const QString& text) {
        if (panel >= 1 && panel <= 4)
            statusPanels[panel - 1]->setText(text);
    };
}

void MainForm::LoadTags()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("LoadTags"));
    MessageBoxReporter reporter(this, ctx_.identity.ApplicationTitle);
    guard.report(reporter, [&] { tags_.load(ctx_.AppFolder); });
    tagView->showRows();
}

void MainForm::SaveTags()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("SaveTags"));
    MessageBoxReporter reporter(this, ctx_.identity.ApplicationTitle);
    guard.report(reporter, [&] { tags_.save(ctx_.AppFolder); });
}

void MainForm::hookLowSpaceWarning(bool requestDialog)
{
    (void)requestDialog;  // the clean-up dialogs follow the warning once they exist
    QMessageBox::warning(this, ctx_.identity.ApplicationTitle, ctx_.messages.text(57));
}

MainForm::~MainForm() = default;

void MainForm::buildControls()
{
    resize(1280, 960);
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    tabMain = new QTabWidget(central);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    auto* patientTab = new QWidget(tabMain);
    auto* patientLayout = new QVBoxLayout(patientTab);
    ListView1 = new QTableView(patientTab);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->verticalHeader()->hide();
    ListView1->horizontalHeader()->hide();
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    patientLayout->addWidget(ListView1);
    tagView = new DicomTagView(tags_, patientTab);
    patientLayout->addWidget(tagView);
    tabMain->addTab(patientTab, QStringLiteral("Patient"));
    tabMain->addTab(new QWidget(tabMain), QStringLiteral("Image"));
    layout->addWidget(tabMain);

    auto* viewerArea = new QVBoxLayout;
    viewerArea->setSpacing(0);
    DV0 = new DicomViewer(central);
    DV0->setObjectName(QStringLiteral("DV_0"));
    txtImageComment = new QPlainTextEdit(central);
    txtImageComment->setObjectName(QStringLiteral("txtImageComment"));
    txtImageComment->setFixedHeight(48);
    QPalette comment = txtImageComment->palette();
    comment.setColor(QPalette::Base, QColor(255, 255, 192));
    comment.setColor(QPalette::Text, Qt::black);
    txtImageComment->setPalette(comment);
    viewerArea->addWidget(DV0, 1);
    viewerArea->addWidget(txtImageComment);
    layout->addLayout(viewerArea, 1);

    auto* panels = new QVBoxLayout;
    picDefault = new QWidget(central);
    picDefault->setObjectName(QStringLiteral("picDefault"));
    auto* defaultLayout = new QVBoxLayout(picDefault);
    cmbBodypart = new QComboBox(picDefault);
    cmbBodypart->setObjectName(QStringLiteral("cmbBodypart"));
    defaultLayout->addWidget(cmbBodypart);
    defaultLayout->addStretch(1);

    picTouch = new QWidget(central);
    picTouch->setObjectName(QStringLiteral("picTouch"));
    auto* touchLayout = new QVBoxLayout(picTouch);
    lblCurFilter = new QLabel(picTouch);
    lblCurFilter->setObjectName(QStringLiteral("lblCurFilter"));
    lstBodypart = new QListWidget(picTouch);
    lstBodypart->setObjectName(QStringLiteral("lstBodypart"));
    touchLayout->addWidget(lblCurFilter);
    touchLayout->addWidget(lstBodypart, 1);

    picViewPos = new QWidget(central);
    picViewPos->setObjectName(QStringLiteral("picViewPos"));
    panels->addWidget(picDefault, 1);
    panels->addWidget(picTouch, 1);
    panels->addWidget(picViewPos);
    layout->addLayout(panels);
    setCentralWidget(central);

    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(this);
        statusPanels[i]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
        statusBar()->addWidget(statusPanels[i], i == 0 ? 1 : 0);
    }
}

void MainForm::Form_Load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm Form_Load"));
    const QString& app = ctx_.AppFolder;

    guard.step([&] { ctx_.MammoViewSelection = -1; });
    guard.step([&] { LoadTags(); });
    guard.step([&] {
        ctx_.FormLoading = true;
        tabMain->setFixedWidth(4000 / TwipsPerPixel);
    });
    guard.step([&] { RegistryImport::runOnce(app, ctx_.store); });
    guard.step([&] { ctx_.folders.ensurePatientIdSeed(); });
    guard.step([&] {
        setWindowTitle(ctx_.identity.ApplicationTitle + QLatin1Char(' ') + ctx_.identity.VersionText);
        if (!ctx_.identity.IconPath.isEmpty())
            setWindowIcon(QIcon(ctx_.identity.IconPath));
    });
    guard.step([&] { statusPanels[3]->setText(ctx_.identity.CopyrightText); });
    guard.step([&] {
        SettingsPersistence::LoadSettings(ctx_.store, app, ctx_.settings);
        move(qRound(ctx_.settings.x / TwipsPerPixel), qRound(ctx_.settings.y / TwipsPerPixel));
    });
    guard.step([&] { picViewPos->setVisible(ctx_.settings.MammoButtons != 0); });
    guard.step([&] {
        const QStringList failed = ctx_.folders.createStartFolders(ctx_.settings.ImageStore);
        if (!failed.isEmpty())
            throw StationError(StationError::PathNotFound, QStringLiteral("Path not found: ") + failed.join(QStringLiteral(", ")));
    });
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
        if (ctx_.settings.InitTab >= 0 && ctx_.settings.InitTab < tabMain->count())
            tabMain->setCurrentIndex(ctx_.settings.InitTab);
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
    guard.step([&] { hookOfferTwainSourceSelection(); });
}

void MainForm::hookBuildCaptionsAndLayout()
{
    // Each caption whose look-up fails keeps its design text. Only the first
    // failure is logged: without a language database every look-up fails,
    // and one line says all there is to say.
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm InitFormControls"));
    LanguageTexts& texts = *ctx_.texts;
    LanguageTexts::Batch batch(texts);
    std::exception_ptr firstFailure;
    auto caption = [&](const QString& key, const std::function<void(const QString&)>& set) {
        try {
            set(texts.ComponentText(key));
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    };
    for (int i = 0; i < tabMain->count(); ++i)
        caption(QStringLiteral("MainTabs_%1").arg(i), [&](const QString& text) { tabMain->setTabText(i, text); });
    // Texts of the strip and the tag list; an empty text keeps the design caption.
    for (QAction* item : strip->PreviewPopup->actions()) {
        if (!item->isSeparator())
            caption(item->objectName(), [&](const QString& text) {
                if (!text.isEmpty())
                    item->setText(text);
            });
    }
    const auto title = [&](const std::function<QString()>& lookUp, QString& into) {
        try {
            if (const QString text = lookUp(); !text.isEmpty())
                into = text;
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    };
    title([&] { return texts.TitleText(QStringLiteral("Statusbar1.Images")); }, strip->imagesWord);
    QString tagColumns[2] = {QStringLiteral("Description"), QStringLiteral("Value")};
    title([&] { return texts.TitleText(QStringLiteral("lvTags.Column(1)")); }, tagColumns[0]);
    title([&] { return texts.TitleText(QStringLiteral("lvTags.Column(2)")); }, tagColumns[1]);
    tagView->setColumnTitles(tagColumns[0], tagColumns[1]);
    session_->panel.loadLabels(texts, ctx_.settings.PatientCaptions);
    if (firstFailure)
        guard.step([&] { std::rethrow_exception(firstFailure); });
}

void MainForm::loadBodyparts()
{
    const QStringList parts = BodypartCatalog::read(ctx_.AppFolder);
    cmbBodypart->clear();
    lstBodypart->clear();
    cmbBodypart->addItems(parts);
    lstBodypart->addItems(parts);
    const int index = BodypartCatalog::initialSelection(ctx_.settings.BodypartIndex, int(parts.size()));
    cmbBodypart->setCurrentIndex(index);
    lstBodypart->setCurrentRow(index);
    lblCurFilter->setText(index >= 0 ? lstBodypart->item(index)->text() : QString());
}

void MainForm::applyCommandPanels()
{
    const bool touch = ctx_.settings.TouchScreen == 1;
    picTouch->setVisible(touch);
    cmdTouchPreviewUp->setVisible(touch);
    cmdTouchPreviewDown->setVisible(touch);
    picDefault->setVisible(!touch);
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

void MainForm::checkFreeSpace()
{
    if (freeSpace() >= FreeSpaceLimit)
        return;
    if (ctx_.settings.RequestAutoDelete == 1) {
        hookLowSpaceWarning(true);
    } else {
        hookShowCleanupDialog(ExitCleanup::Automatic);
        if (freeSpace() < FreeSpaceLimit)
            hookLowSpaceWarning(false);
    }
}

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

MainForm::ExitCleanup MainForm::exitCleanupFor(const Settings& settings)
{
    if (settings.RequestAutoDelete == 1)
        return ExitCleanup::RequestDialog;
    if (settings.AutoDelete == 1)
        return ExitCleanup::Automatic;
    return ExitCleanup::None;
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
    step([&] { Timer1.stop(); });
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
        const ExitCleanup cleanup = exitCleanupFor(ctx_.settings);
        if (cleanup != ExitCleanup::None)
            hookShowCleanupDialog(cleanup);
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

void MainForm::raiseFromOtherInstance()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace station
