/*
 * Builds the main window and the parts that hang off it. The constructor lays out the widgets
 * first, then creates the acquisition session, then the components that need the session's study,
 * and finally wires them together and registers the commands. buildComponents reads widgets that
 * buildControls made (the patient table, the central layout, the viewer, both command panels, the
 * status panels and the bodypart selection), so the two must run in this order. Loading and saving
 * the tag list run under an error guard that reports failures in a message box titled with the
 * application name.
 */
#include "ui/MainForm.h"

#include "core/BodypartCatalog.h"
#include "core/ErrorGuard.h"
#include "core/ProcessUtils.h"
#include "core/RegistryImport.h"
#include "core/SettingsPersistence.h"
#include "core/widgets/MessageBoxReporter.h"
#include "database/widgets/CleanUpDialogs.h"
#include "database/widgets/DatabaseBrowser.h"
#include "database/widgets/DatabaseWindowContext.h"
#include "database/widgets/PatientDataCommands.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "output/StorageServiceControl.h"
#include "output/widgets/ExportCommands.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace station {

MainForm::MainForm(StationContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context)
{
    setObjectName(QStringLiteral("MainForm"));
    // By default the process ends by leaving the event loop with exit code 0; ExitApplication
    // calls this as its last step.
    endProcess = [] { QCoreApplication::exit(0); };
    // Measures the drive that holds AppFolder. checkFreeSpace hands this function to the
    // free-space check.
    freeSpace = [this] { return QStorageInfo(ctx_.AppFolder).bytesAvailable(); };
    buildControls();
    inboxTimer.setInterval(1000);
    // The session must exist before buildComponents, which dereferences session_ throughout; it
    // needs no widgets, so it can follow buildControls.
    session_ = std::make_unique<AcquisitionSession>(ctx_);
    buildComponents();
    // Connecting and registering come last because both use the components that buildComponents
    // has just created.
    connectComponents();
    registerCommands();
}

void MainForm::buildComponents()
{
    patientView->setModel(&session_->panel);
    // moveSection changes only the visual order, so the label column shows first while the model
    // keeps its own column numbers.
    patientView->horizontalHeader()->moveSection(PatientPanel::LabelColumn, 0);  // label first, then the value
    patientView->horizontalHeader()->setStretchLastSection(true);
    // Labels whole, every row in sight: the list is short and must not scroll.
    patientView->horizontalHeader()->setSectionResizeMode(PatientPanel::LabelColumn, QHeaderView::ResizeToContents);
    // At least eight rows of height are reserved. A panel with 5 rows still gets 8 ×
    // defaultSectionSize plus both frame edges, while one with 12 rows gets 12 row heights. The
    // height is fixed so the table never scrolls.
    const int rows = std::max(session_->panel.rowCount(), 8);
    patientView->setFixedHeight(rows * patientView->verticalHeader()->defaultSectionSize() + 2 * patientView->frameWidth());

    strip = new ExposureStrip(ctx_, session_->patients, session_->study, centralWidget());
    // The cast relies on buildControls giving the central widget a QHBoxLayout. Index 0 puts the
    // strip at the far left, before the viewer area.
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, strip);
    strip->viewer = mainViewer;
    // The strip's preview buttons are copied into this window's members so that applyCommandPanels
    // can show them only on the touch layout.
    cmdTouchPreviewUp = strip->cmdTouchPreviewUp;
    cmdTouchPreviewDown = strip->cmdTouchPreviewDown;

    imageUpdate_ = std::make_unique<DicomImageUpdate>(ctx_, session_->patients, session_->study, tags_);
    viewerTools = new ViewerTools(ctx_, this);
    viewerTools->attach(mainViewer);
    router = new CommandRouter(ctx_, this);

    // The context is held by unique_ptr, so the references that the browser, the patient commands
    // and the clean-up dialogs keep stay valid as long as the window exists.
    databaseWindows_ = std::make_unique<DatabaseWindowContext>(DatabaseWindowContext{
        ctx_.AppFolder, ctx_.settings, ctx_.store, ctx_.logger, *ctx_.texts, ctx_.messages, ctx_.identity,
        session_->database, session_->panel, session_->study, session_->patients, session_->images});
    databaseBrowser = new DatabaseBrowser(*databaseWindows_, mainTabs);
    // Inserting at 1 places Query between "Main Menu" and "Patient Data", so Patient Data moves
    // from index 1 to index 2.
    mainTabs->insertTab(1, databaseBrowser, QStringLiteral("Query"));
    patientCommands_ = new PatientDataCommands(*databaseWindows_, tags_.rows(), mainTabs, this);
    cleanUpDialogs_ = new CleanUpDialogs(*databaseWindows_, this);
    storage_ = new StorageServiceControl(ctx_.settings, ctx_.logger, ctx_.folders.scanFolder(), this);
    exportCommands_ = new ExportCommands(*ctx_.texts, ctx_.messages, ctx_.logger, ctx_.folders,
                                         ctx_.identity.ApplicationTitle, this);
    send_ = new SendCommands(ctx_.settings, ctx_.logger, ctx_.messages, *ctx_.texts, ctx_.identity, session_->database,
                             *strip, *mainViewer, *viewerTools, *imageUpdate_, statusPanels[0], this);
    acquisition_ = new AcquisitionCommands(ctx_.settings, ctx_.store, ctx_.folders, ctx_.logger, *ctx_.texts,
                                           ctx_.messages, ctx_.identity, *session_, *standardPanel->tbXRay,
                                           touchPanel->button(QStringLiteral("cmdTouchXRay")), statusPanels[0], this);
    worklist_ = new WorklistCommands(ctx_.settings, ctx_.logger, ctx_.store, *ctx_.texts, ctx_.messages, ctx_.identity,
                                     *session_, this);
    enhancement_ = new EnhancementCommands(ctx_.logger, ctx_.settings, ctx_.store, ctx_.folders, *ctx_.texts,
                                           ctx_.messages, ctx_.identity, *mainViewer, *viewerTools, *imageUpdate_,
                                           *bodyparts, statusPanels[0], this);
}

void MainForm::LoadTags()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("LoadTags"));
    MessageBoxReporter reporter(this, ctx_.identity.ApplicationTitle);
    // Failures while reading the tag list from AppFolder are shown to the user instead of leaving
    // the constructor.
    guard.report(reporter, [&] { tags_.load(ctx_.AppFolder); });
    tagView->showRows();
}

void MainForm::SaveTags()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("SaveTags"));
    MessageBoxReporter reporter(this, ctx_.identity.ApplicationTitle);
    guard.report(reporter, [&] { tags_.save(ctx_.AppFolder); });
}

MainForm::~MainForm() = default;

void MainForm::buildControls()
{
    // This is the starting size only; applyWindowPlacement later restores the saved size or
    // maximises the window.
    resize(1280, 960);
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* viewerArea = new QVBoxLayout;
    viewerArea->setSpacing(0);
    mainViewer = new DicomViewer(central);
    mainViewer->setObjectName(QStringLiteral("DV_0"));
    imageComment = new QPlainTextEdit(central);
    imageComment->setObjectName(QStringLiteral("txtImageComment"));
    imageComment->setFixedHeight(48);
    QPalette comment = imageComment->palette();
    // A light yellow base with black text sets the image comment apart from the dark viewer.
    comment.setColor(QPalette::Base, QColor(255, 255, 192));
    comment.setColor(QPalette::Text, Qt::black);
    imageComment->setPalette(comment);
    // Stretch 1 gives the viewer all extra height, while the comment box stays fixed at 48 pixels.
    viewerArea->addWidget(mainViewer, 1);
    viewerArea->addWidget(imageComment);
    // Only the viewer column stretches; the tab side gets a fixed width during loadStation.
    layout->addLayout(viewerArea, 1);

    mainTabs = new QTabWidget(central);
    mainTabs->setObjectName(QStringLiteral("MainTabs"));
    layout->addWidget(mainTabs);

    // Tab 0: the command panels of both layouts in the same place; only one is shown.
    auto* commandTab = new QWidget;
    auto* commandLayout = new QVBoxLayout(commandTab);
    commandLayout->setContentsMargins(2, 2, 2, 2);
    standardPanel = new StandardPanel(ctx_.AppFolder, commandTab);
    touchPanel = new TouchPanel(ctx_, ctx_.AppFolder, commandTab);
    commandLayout->addWidget(standardPanel);
    commandLayout->addWidget(touchPanel);
    commandLayout->addStretch(1);
    // These are aliases into the panels, so code outside them can reach view positions, bodypart
    // controls and the filter label directly.
    viewPositions = touchPanel->picViewPos;
    bodypartCombo = standardPanel->cmbBodypart;
    bodypartList = touchPanel->lstBodypart;
    currentFilterLabel = touchPanel->lblCurFilter;
    // Scrolled on screens too low for the whole panel, so that the window still fits.
    commandScroll_ = new QScrollArea(mainTabs);
    commandScroll_->setObjectName(QStringLiteral("commandScroll"));
    commandScroll_->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the panel follows the viewport width, and with the horizontal bar
    // off, only vertical scrolling remains.
    commandScroll_->setWidgetResizable(true);
    commandScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    commandScroll_->setWidget(commandTab);
    mainTabs->addTab(commandScroll_, QStringLiteral("Main Menu"));

    // Tab 1, the database browser, needs the study: it comes with the components.

    auto* patientTab = new QWidget(mainTabs);
    auto* patientLayout = new QVBoxLayout(patientTab);
    patientView = new QTableView(patientTab);
    patientView->setObjectName(QStringLiteral("ListView1"));
    patientView->verticalHeader()->hide();
    patientView->horizontalHeader()->hide();
    patientView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    patientView->setSelectionBehavior(QAbstractItemView::SelectRows);
    patientLayout->addWidget(patientView);
    auto* patientButtons = new QGridLayout;
    // Each button gets an object name, and hookBuildCaptionsAndLayout later uses that name to look
    // up the button's caption.
    auto button = [&](const char* name, const char* caption, int row, int column) {
        auto* b = new QPushButton(QString::fromLatin1(caption), patientTab);
        b->setObjectName(QString::fromLatin1(name));
        patientButtons->addWidget(b, row, column);
        return b;
    };
    newPatientButton = button("cmdNewPatient", "New Patient", 0, 0);
    newStudyButton = button("cmdNewStudy", "New Study", 0, 1);
    editPatientButton = button("cmdEditPatient", "Edit Patient", 1, 0);
    importButton = button("cmdImport", "Import", 1, 1);
    patientLayout->addLayout(patientButtons);
    tagView = new DicomTagView(tags_, patientTab);
    patientLayout->addWidget(tagView, 1);
    mainTabs->addTab(patientTab, QStringLiteral("Patient Data"));
    setCentralWidget(central);

    menus = new MainMenuBar(this);
    setMenuBar(menus);
    mainStatusBar = new MainStatusBar(this);
    setStatusBar(mainStatusBar);
    for (int i = 0; i < 4; ++i)
        statusPanels[i] = mainStatusBar->panel(i + 1);
    // This is created last because it needs the bodypart controls from both the standard and the
    // touch panel.
    bodyparts = new BodypartSelection(ctx_, bodypartCombo, bodypartList, currentFilterLabel, touchPanel->cmdListUp,
                                      touchPanel->cmdListDown, this);
}

void MainForm::raiseFromOtherInstance()
{
    // A minimised window is restored first; otherwise raise and activateWindow would act on a
    // window the user cannot see.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace station
