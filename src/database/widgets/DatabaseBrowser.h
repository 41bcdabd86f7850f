#pragma once

#include "database/BrowserQuery.h"
#include "database/BrowserSearch.h"
#include "database/DatabaseBrowserModel.h"
#include "database/ImageListQuery.h"
#include "database/widgets/DatabaseWindowContext.h"
#include "database/widgets/ImagesForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace station {

class CaptionLoader;


// The database browser on the main window's "Query" tab: searches stored
// patients or studies by name, ID and examination period, sorts the list by
// a column, and turns a row into work through the pop-up menu PopDB: the
// row's patient becomes the current patient (PopDBSet), or its images open in
// the image list (PopDBImages, double-click). The search runs off the window's
// thread; a busy bar shows while it runs and rows appear as they are found.
class DatabaseBrowser : public QWidget {
    Q_OBJECT
public:
    // "MainForm Database cmdSearch_click", "MainForm lvDatabase_DblClick",
    // "MainForm PopDBSet_Click".
    static const QString SearchSource;
    static const QString ImageListSource;
    static const QString SetPatientSource;

    explicit DatabaseBrowser(DatabaseWindowContext& context, QWidget* parent = nullptr);
    ~DatabaseBrowser() override;

    QLabel* searchByLabel = nullptr;
    QRadioButton* patientOption = nullptr;
    QRadioButton* studyOption = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* idLabel = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* idBox = nullptr;
    QLabel* periodLabel = nullptr;
    QComboBox* periodBox = nullptr;
    QPushButton* searchButton = nullptr;
    QProgressBar* searchProgress = nullptr;
    QTableView* resultList = nullptr;
    QMenu* rowMenu = nullptr;
    QAction* takePatientAction = nullptr;
    QAction* openImagesAction = nullptr;

    DatabaseBrowserModel& model() { return model_; }
    BrowserSearch& search() { return search_; }
    // The study dates of a period end with the day the search runs on; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // Captions from the language database; the column titles of the names
    // follow the patient panel's labels, so the main window loads them with
    // its own, after the panel's labels (one log line when all fail).
    void loadCaptions(CaptionLoader& captions);
    void loadCaptions();
    void showPanelLabels();
    // Selects the search mode of the settings ("Query"/"SearchByPatient").
    void showStoredSearchMode();

    void runSearch();
    void changeSearchMode();
    void sortByColumn(int column);
    void openSelectedImageList();
    void takeSelectedPatient();
    // Opens the image list of a row, owned by the main window; the previous
    // image list closes first.
    void openImageList(const ImageListQuery& query, const QString& caption);
    ImagesForm* imagesForm() const { return imagesForm_; }

signals:
    // A stored patient became the current one: the main window shows the
    // caption and the patient data tab, and the X-ray button its image.
    void patientTakenOver(const QString& caption);
    // An image list opened: the X-ray command becomes available.
    void imageListOpened();
    // What the image list asks of the exposure strip (see ImagesForm).
    void addImageToStrip(const QString& path);
    void showImageInStrip(const QString& path);
    void removeImageFromStrip(const QString& instanceUid);
    void batchOpenChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showPeriodControls();
    int selectedRow() const;
    void rowsFound(const BrowserRows& rows);
    void searchEnded();

    DatabaseWindowContext& ctx_;
    DatabaseBrowserModel model_;
    BrowserSearch search_;
    BrowserQuery::Mode searchedMode_ = BrowserQuery::Mode::Studies;
    bool columnTitleSet_ = false;
    QString studyDateTitle_;
    QPointer<ImagesForm> imagesForm_;
};

}  // namespace station
