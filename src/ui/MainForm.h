#pragma once

#include "acquisition/AcquisitionSession.h"
#include "acquisition/widgets/ExposureStrip.h"
#include "core/StationContext.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "viewing/DicomImageUpdate.h"
#include "viewing/DicomTagList.h"
#include "viewing/widgets/DicomTagView.h"
#include "viewing/widgets/SecondaryForm.h"
#include "viewing/widgets/ViewerTools.h"
#include "viewing/widgets/WLForm.h"
#include "ui/BodypartSelection.h"
#include "ui/CommandRouter.h"
#include "ui/MainMenuBar.h"
#include "ui/AcquisitionCommands.h"
#include "ui/EnhancementCommands.h"
#include "ui/MainStatusBar.h"
#include "ui/SendCommands.h"
#include "ui/WorklistCommands.h"
#include "ui/StandardPanel.h"
#include "ui/TouchPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace station {

class ExportCommands;
class CleanUpDialogs;
class DatabaseBrowser;
struct DatabaseWindowContext;
class PatientDataCommands;
class OptionForm;
class StorageServiceControl;
class StoreStatusForm;
struct OptionChanges;

// The station's main window. It owns the current study, the exposure strip
// and the viewer; its load sequence brings the station to life and
// ExitApplication is the only orderly way out.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr qint64 FreeSpaceLimit = 100000000;

    explicit MainForm(StationContext& context, QWidget* parent = nullptr);
    ~MainForm() override;

    // The 28 steps of the main-window load; a failing step is logged under
    // "MainForm Form_Load" and the load goes on.
    void loadStation();
    // The orderly shutdown; every step runs even when one before it failed.
    void ExitApplication();

    // What ends the process after ExitApplication; tests replace it.
    std::function<void()> endProcess;
    // Free bytes available to the user on the station's drive; tests replace it.
    std::function<qint64()> freeSpace;

    StationContext& context() { return ctx_; }
    // The current patient, study, database and inbox of this window.
    AcquisitionSession& session() { return *session_; }
    DicomTagList& tags() { return tags_; }

    // Regions and controls that the load sequence sets up.
    QTabWidget* mainTabs = nullptr;
    DatabaseBrowser* databaseBrowser = nullptr;  // the "Query" tab
    QWidget* viewPositions = nullptr;
    QPushButton* cmdTouchPreviewUp = nullptr;
    QPushButton* cmdTouchPreviewDown = nullptr;
    QComboBox* bodypartCombo = nullptr;
    QListWidget* bodypartList = nullptr;
    QLabel* currentFilterLabel = nullptr;
    QTableView* patientView = nullptr;
    ExposureStrip* strip = nullptr;
    DicomViewer* mainViewer = nullptr;
    QPlainTextEdit* imageComment = nullptr;
    DicomTagView* tagView = nullptr;  // lvTags and txtEditTag
    // The viewer module serving the main viewer: gestures, view commands, saving back.
    ViewerTools* viewerTools = nullptr;
    QLabel* statusPanels[4] = {nullptr, nullptr, nullptr, nullptr};
    // The command panels of both layouts, the menus and the status bar; the
    // router leads their controls to the operations.
    StandardPanel* standardPanel = nullptr;
    TouchPanel* touchPanel = nullptr;
    MainMenuBar* menus = nullptr;
    MainStatusBar* mainStatusBar = nullptr;
    BodypartSelection* bodyparts = nullptr;
    CommandRouter* router = nullptr;
    QPushButton* newPatientButton = nullptr;
    QPushButton* newStudyButton = nullptr;
    QPushButton* editPatientButton = nullptr;
    QPushButton* importButton = nullptr;
    QTimer inboxTimer;  // the scan-folder watcher's tick

    // Process id of the local worklist import program started at load.
    qint64 localWorklistImportPid = 0;

    void raiseFromOtherInstance();
    // Shows the command panel of the layout that TouchScreen selects and the
    // view positions when MammoButtons asks for them.
    void applyCommandPanels();

    // Shows the strip's newest image in the main viewer (the strip announces every new
    // entry): the image with its patient data, label set and stored view
    // state, fitted to the viewer.
    void loadNewestImage(const QString& path);
    // Created on first use; shown at load when "SecDisp" is 1.
    SecondaryForm* secondaryForm();
    // X-ray, the scanner with its selection, and the file commands.
    AcquisitionCommands& acquisition() { return *acquisition_; }
    EnhancementCommands& enhancement() { return *enhancement_; }

    // The storage service receiving images into the inbox: listens from the
    // load when "AutoListen" asks, by hand in the store status dialog.
    StorageServiceControl& storageService() { return *storage_; }
    // The options dialog, made hidden beside this window: the Options command
    // opens it, and what OK changed is applied here at once (command panels,
    // view positions, the storage service).
    void connectOptions(OptionForm& options);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void applyWindowPlacement();
    void storeWindowPlacement();
    // The components that need the current study: strip, viewer tools, image update, router.
    void buildComponents();
    // The wiring diagram (MainFormWiring.cpp): every connection between components.
    void connectComponents();
    void connectSecondaryDisplay(SecondaryForm* secondary);
    void applyOptionChanges(const OptionChanges& changes);
    // The operations behind the commands of panels, menus and the patient tab.
    void registerCommands();
    void registerViewerCommands();
    void showStoreStatus();
    // Print, export and mail on the image on screen and the ticked strip entries.
    void registerOutputCommands();
    void showPrintDialog();
    // Status bar panels 1 to 4.
    void showStatus(int panel, const QString& text);
    void setViewerLayout(int panels);
    void selectTool(int tool);
    // The active mouse tool is shown on both layouts: the checked toolbar
    // button and menu entry, the lit touch button.
    void showMouseTool(int tool);
    void openTouchWindowPanel(int mode, QPushButton* button);
    QString captionOf(const QString& control) const;
    void loadBodyparts();
    void checkFreeSpace();
    // The image list's double-click: the strip entry of the file, or a new one.
    void showStoredImage(const QString& path);
    void startLocalWorklistImport();

    // Calls into subsystems that arrive with later work. Each is a named
    // place in the sequence so that the order of steps stays visible here.
    void LoadTags();
    void SaveTags();
    void hookBuildCaptionsAndLayout();
    void hookStartStorageService();
    void hookStopStorageService();
    void hookShowSecondaryDisplay();
    void hookCloseSecondaryDisplay();
    void hookSaveShownImage();
    void hookClearStudy() { session_->patients.ClearStudy(); }
    // The study ended: the image on screen is saved, strip, viewer and the
    // secondary display let the study go, the saved image replaces its
    // stored file, and the study's status and comment empty.
    void endStudyOnScreen();
    bool viewerHoldsImage() const { return mainViewer->imageCount() > 0; }
    // The comment box shows the comment of the image the commands act on;
    // what the user typed stays with the image it was typed for.
    void followCurrentImage();

    StationContext& ctx_;
    std::unique_ptr<AcquisitionSession> session_;
    // The browser, patient dialog and clean-up windows work on this window's study.
    std::unique_ptr<DatabaseWindowContext> databaseWindows_;
    PatientDataCommands* patientCommands_ = nullptr;
    CleanUpDialogs* cleanUpDialogs_ = nullptr;
    DicomTagList tags_;
    SecondaryForm* secondary_ = nullptr;
    std::unique_ptr<DicomImageUpdate> imageUpdate_;
    std::optional<ToolkitImage> commentImage_;
    WLForm* wlForm_ = nullptr;
    // The touch "Width/Level" button was the last tool chosen (no mouse tool with it).
    bool windowPanelChosen_ = false;
    QScrollArea* commandScroll_ = nullptr;
    StorageServiceControl* storage_ = nullptr;
    StoreStatusForm* storeStatus_ = nullptr;  // modeless, made on first use
    ExportCommands* exportCommands_ = nullptr;
    bool exiting_ = false;
    // Sending the strip's ticked images or the one on screen to the archive nodes.
    SendCommands* send_ = nullptr;
    // X-ray, the scanner and the file commands.
    AcquisitionCommands* acquisition_ = nullptr;
    // The worklist window for a new patient or for the emergency study's patient.
    WorklistCommands* worklist_ = nullptr;
    // Enhancement at three strengths, the processing preview and the presets dialog.
    EnhancementCommands* enhancement_ = nullptr;
};

}  // namespace station
