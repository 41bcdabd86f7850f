#include "ui/MainForm.h"

#include "core/BodypartCatalog.h"
#include "core/ErrorGuard.h"
#include "core/ProcessUtils.h"
#include "core/RegistryImport.h"
#include "core/SettingsPersistence.h"
#include "core/widgets/MessageBoxReporter.h"
#include "dicom_toolkit/ToolkitImageList.h"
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
    endProcess = [] { QCoreApplication::exit(0); };
    freeSpace = [this] { return QStorageInfo(ctx_.AppFolder).bytesAvailable(); };
    buildControls();
    Timer1.setInterval(1000);
    session_ = std::make_unique<AcquisitionSession>(ctx_);
    wireStrip();
    wireSession();
    wireViewerTools();
    wireCommands();
}

void MainForm::wireSession()
{
    ListView1->setModel(&session_->panel);
    ListView1->horizontalHeader()->moveSection(PatientPanel::LabelColumn, 0);  // label first, then the value
    ListView1->horizontalHeader()->setStretchLastSection(true);
    // Labels whole, every row in sight: the list is short and must not scroll.
    ListView1->horizontalHeader()->setSectionResizeMode(PatientPanel::LabelColumn, QHeaderView::ResizeToContents);
    const int rows = std::max(session_->panel.rowCount(), 8);
    ListView1->setFixedHeight(rows * ListView1->verticalHeader()->defaultSectionSize() + 2 * ListView1->frameWidth());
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
    creation.selectedBodypart = [this] { return bodyparts->selectedBodypart(); };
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

    tabMain = new QTabWidget(central);
    tabMain->setObjectName(QStringLiteral("MainTabs"));
    layout->addWidget(tabMain);

    // Tab 0: the command panels of both layouts in the same place; only one is shown.
    auto* commandTab = new QWidget;
    auto* commandLayout = new QVBoxLayout(commandTab);
    commandLayout->setContentsMargins(2, 2, 2, 2);
    standardPanel = new StandardPanel(ctx_.AppFolder, commandTab);
    touchPanel = new TouchPanel(ctx_, ctx_.AppFolder, commandTab);
    commandLayout->addWidget(standardPanel);
    commandLayout->addWidget(touchPanel);
    commandLayout->addStretch(1);
    picDefault = standardPanel;
    picTouch = touchPanel;
    picViewPos = touchPanel->picViewPos;
    cmbBodypart = standardPanel->cmbBodypart;
    lstBodypart = touchPanel->lstBodypart;
    lblCurFilter = touchPanel->lblCurFilter;
    // Scrolled on screens too low for the whole panel, so that the window still fits.
    commandScroll_ = new QScrollArea(tabMain);
    commandScroll_->setObjectName(QStringLiteral("commandScroll"));
    commandScroll_->setFrameShape(QFrame::NoFrame);
    commandScroll_->setWidgetResizable(true);
    commandScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    commandScroll_->setWidget(commandTab);
    tabMain->addTab(commandScroll_, QStringLiteral("Main Menu"));

    // Tab 1 holds the database browser; until it exists the tab cannot be chosen.
    auto* queryTab = new QWidget(tabMain);
    queryTab->setObjectName(QStringLiteral("tabQuery"));
    tabMain->addTab(queryTab, QStringLiteral("Query"));
    tabMain->setTabEnabled(1, false);

    auto* patientTab = new QWidget(tabMain);
    auto* patientLayout = new QVBoxLayout(patientTab);
    ListView1 = new QTableView(patientTab);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->verticalHeader()->hide();
    ListView1->horizontalHeader()->hide();
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    patientLayout->addWidget(ListView1);
    auto* patientButtons = new QGridLayout;
    auto button = [&](const char* name, const char* caption, int row, int column) {
        auto* b = new QPushButton(QString::fromLatin1(caption), patientTab);
        b->setObjectName(QString::fromLatin1(name));
        patientButtons->addWidget(b, row, column);
        return b;
    };
    cmdNewPatient = button("cmdNewPatient", "New Patient", 0, 0);
    cmdNewStudy = button("cmdNewStudy", "New Study", 0, 1);
    cmdEditPatient = button("cmdEditPatient", "Edit Patient", 1, 0);
    cmdImport = button("cmdImport", "Import", 1, 1);
    patientLayout->addLayout(patientButtons);
    tagView = new DicomTagView(tags_, patientTab);
    patientLayout->addWidget(tagView, 1);
    tabMain->addTab(patientTab, QStringLiteral("Patient Data"));
    setCentralWidget(central);

    menus = new MainMenuBar(this);
    setMenuBar(menus);
    StatusBar1 = new MainStatusBar(this);
    setStatusBar(StatusBar1);
    for (int i = 0; i < 4; ++i)
        statusPanels[i] = StatusBar1->panel(i + 1);
    bodyparts = new BodypartSelection(ctx_, cmbBodypart, lstBodypart, lblCurFilter, touchPanel->cmdListUp,
                                      touchPanel->cmdListDown, this);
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