/*
 * The database tab. Search runs a BrowserSearch on the patient database, in patient or study mode,
 * with the name, the patient ID and, in study mode, an exam period. The rows it reports fill a
 * sortable table model. A double click or the row menu opens one ImagesForm for the selected row;
 * the menu's other entry puts the row's patient into the patient panel. The search mode is kept
 * under Query/SearchByPatient and shown again at construction. Errors go to the logger with fixed
 * source texts.
 */
#include "database/widgets/DatabaseBrowser.h"

#include "core/CaptionLoader.h"
#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"
#include "core/StationIdentity.h"
#include "core/widgets/TypingBlocker.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "database/widgets/ImagesForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace station {

// Source texts the logger records with errors from the search, the image list and taking a
// patient.
const QString DatabaseBrowser::SearchSource = QStringLiteral("MainForm Database cmdSearch_click");
const QString DatabaseBrowser::ImageListSource = QStringLiteral("MainForm lvDatabase_DblClick");
const QString DatabaseBrowser::SetPatientSource = QStringLiteral("MainForm PopDBSet_Click");

DatabaseBrowser::DatabaseBrowser(DatabaseWindowContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), search_(context.database.databasePath())
{
    setObjectName(QStringLiteral("tabQuery"));
    buildControls();
    connect(searchButton, &QPushButton::clicked, this, &DatabaseBrowser::runSearch);
    // Return in either text box runs the same search as the button.
    for (QLineEdit* box : {nameBox, idBox})
        connect(box, &QLineEdit::returnPressed, this, &DatabaseBrowser::runSearch);
    for (QRadioButton* option : {patientOption, studyOption})
        connect(option, &QRadioButton::clicked, this, &DatabaseBrowser::changeSearchMode);
    connect(resultList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DatabaseBrowser::sortByColumn);
    connect(resultList, &QTableView::doubleClicked, this, &DatabaseBrowser::openSelectedImageList);
    connect(takePatientAction, &QAction::triggered, this, &DatabaseBrowser::takeSelectedPatient);
    connect(openImagesAction, &QAction::triggered, this, &DatabaseBrowser::openSelectedImageList);
    connect(&search_, &BrowserSearch::rowsFound, this, &DatabaseBrowser::rowsFound);
    // A finished and a failed search both hide the busy bar; a failure is also logged under
    // SearchSource with its number and description.
    connect(&search_, &BrowserSearch::finished, this, [this] { searchEnded(); });
    connect(&search_, &BrowserSearch::failed, this, [this](int number, const QString& description) {
        ctx_.logger.logError(number, description, SearchSource);
        searchEnded();
    });

    // Needs the option buttons and period controls that buildControls has just made.
    showStoredSearchMode();
}

void DatabaseBrowser::showStoredSearchMode()
{
    // The mode of the last run: "Query"/"SearchByPatient" non-zero is the patient search.
    (ctx_.settings.SearchByPatient != 0 ? patientOption : studyOption)->setChecked(true);
    showPeriodControls();
}

DatabaseBrowser::~DatabaseBrowser()
{
    // The image list is parented to the window, not to this widget, so it is closed here or it
    // would outlive the browser.
    if (imagesForm_)
        imagesForm_->close();
}

void DatabaseBrowser::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* fields = new QGridLayout;
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    searchByLabel = label("lblSearchBy", "Search by:");
    auto* modes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // The button group makes the two options exclusive; their ids 0 and 1 match the index in their
    // object names.
    const auto option = [&](int index, const char* text) {
        auto* o = new QRadioButton(QString::fromLatin1(text), this);
        o->setObjectName(QStringLiteral("optSearchBy_%1").arg(index));
        group->addButton(o, index);
        modes->addWidget(o);
        return o;
    };
    patientOption = option(0, "Patient");
    studyOption = option(1, "Study");
    modes->addStretch(1);
    fields->addWidget(searchByLabel, 0, 0);
    fields->addLayout(modes, 0, 1);

    nameLabel = label("lblOwnerName", "Name:");
    idLabel = label("lblPatientID", "Patient ID:");
    const auto box = [this](int index) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("txtSearch_%1").arg(index));
        b->setClearButtonEnabled(true);
        return b;
    };
    nameBox = box(0);
    idBox = box(1);
    nameLabel->setBuddy(nameBox);
    idLabel->setBuddy(idBox);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(nameBox, 1, 1);
    fields->addWidget(idLabel, 2, 0);
    fields->addWidget(idBox, 2, 1);

    periodLabel = label("lblPeriod", "Exam. date:");
    periodBox = new QComboBox(this);
    periodBox->setObjectName(QStringLiteral("cboPeriod"));
    for (const char* entry : {"All", "Today", "Yesterday", "Last 7 days", "Last 30 days"})
        periodBox->addItem(QString::fromLatin1(entry));
    TypingBlocker::install(periodBox);
    periodLabel->setBuddy(periodBox);
    fields->addWidget(periodLabel, 3, 0);
    fields->addWidget(periodBox, 3, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);

    auto* searchRow = new QHBoxLayout;
    searchProgress = new QProgressBar(this);
    searchProgress->setObjectName(QStringLiteral("searchProgress"));
    searchProgress->setRange(0, 0);  // busy: how long a search takes is not known before it ends
    searchProgress->setTextVisible(false);
    // Half the combo box height keeps the busy bar thin beside the button.
    searchProgress->setMaximumHeight(periodBox->sizeHint().height() / 2);
    searchProgress->setVisible(false);
    searchButton = new QPushButton(QStringLiteral("Search"), this);
    searchButton->setObjectName(QStringLiteral("cmdSearch"));
    searchRow->addWidget(searchProgress, 1);
    searchRow->addStretch(0);
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    resultList = new QTableView(this);
    resultList->setObjectName(QStringLiteral("lvDatabase"));
    resultList->setModel(&model_);
    resultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultList->verticalHeader()->hide();
    resultList->verticalHeader()->setDefaultSectionSize(resultList->fontMetrics().height() + 6);
    resultList->horizontalHeader()->setSectionsClickable(true);
    resultList->horizontalHeader()->setHighlightSections(false);
    resultList->horizontalHeader()->setStretchLastSection(true);
    resultList->setWordWrap(false);
    // The filter on the viewport gets the right-button presses handled in eventFilter.
    resultList->viewport()->installEventFilter(this);
    layout->addWidget(resultList, 1);

    rowMenu = new QMenu(this);
    rowMenu->setObjectName(QStringLiteral("PopDB"));
    takePatientAction = rowMenu->addAction(QStringLiteral("Set as patient data"));
    takePatientAction->setObjectName(QStringLiteral("PopDBSet"));
    openImagesAction = rowMenu->addAction(QStringLiteral("Open image list"));
    openImagesAction->setObjectName(QStringLiteral("PopDBImages"));
}

void DatabaseBrowser::loadCaptions()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm InitFormControls"));
    CaptionLoader captions(ctx_.texts);
    loadCaptions(captions);
    captions.logFirstFailure(guard);
}

void DatabaseBrowser::loadCaptions(CaptionLoader& captions)
{
    captions.component(QStringLiteral("optSearchBy_item1"), [this](const QString& t) { patientOption->setText(t); });
    captions.component(QStringLiteral("optSearchBy_item2"), [this](const QString& t) { studyOption->setText(t); });
    // Caption keys count from 1, so item 0 reads cboPeriod_item1.
    for (int i = 0; i < periodBox->count(); ++i)
        captions.component(QStringLiteral("cboPeriod_item%1").arg(i + 1),
                           [this, i](const QString& t) { periodBox->setItemText(i, t); });
    captions.component(searchButton->objectName(), [this](const QString& t) { searchButton->setText(t); });
    for (QLabel* l : {searchByLabel, nameLabel, idLabel, periodLabel})
        captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
    for (QAction* a : {takePatientAction, openImagesAction})
        captions.component(a->objectName(), [a](const QString& t) { a->setText(t); });
    // The name column titles come from the patient panel, not from the caption loader.
    showPanelLabels();
}

void DatabaseBrowser::showPanelLabels()
{
    // The name columns carry the labels of the patient list.
    model_.setColumnTitle(DatabaseBrowserModel::LastNameColumn, ctx_.panel.label(PatientPanel::LastName));
    model_.setColumnTitle(DatabaseBrowserModel::FirstNameColumn, ctx_.panel.label(PatientPanel::FirstName));
}

void DatabaseBrowser::showPeriodControls()
{
    const bool studies = studyOption->isChecked();
    periodBox->setEnabled(studies);
    periodBox->setVisible(studies);
    periodLabel->setVisible(studies);
}

void DatabaseBrowser::changeSearchMode()
{
    const int byPatient = patientOption->isChecked() ? 1 : 0;
    // Written both to the store and to the live settings, so the mode is the same on the next
    // construction.
    ctx_.store.setText(QStringLiteral("Query"), QStringLiteral("SearchByPatient"), QString::number(byPatient));
    ctx_.settings.SearchByPatient = qint16(byPatient);
    showPeriodControls();
}

void DatabaseBrowser::runSearch()
{
    // An empty name becomes "*", visible in the box, and that is what the search gets.
    if (nameBox->text().isEmpty())
        nameBox->setText(QStringLiteral("*"));
    BrowserQuery query;
    query.mode = patientOption->isChecked() ? BrowserQuery::Mode::Patients : BrowserQuery::Mode::Studies;
    query.nameText = nameBox->text();
    query.idText = idBox->text();
    query.period = periodBox->currentIndex();
    // The mode is kept with the search, since rows may arrive after the user has switched the
    // option; resetting columnTitleSet_ lets the first non-empty batch set the date column title.
    searchedMode_ = query.mode;
    columnTitleSet_ = false;
    if (query.mode == BrowserQuery::Mode::Studies) {
        // The study date title is read once per search, not once per batch.
        LanguageTexts::Batch batch(ctx_.texts);
        studyDateTitle_ = ctx_.texts.TitleText(QStringLiteral("StudyDate"));
    }
    // Cleared before start, so earlier rows never mix with the new ones.
    model_.clear();
    searchProgress->setVisible(true);
    search_.start(query, today());
}

void DatabaseBrowser::rowsFound(const BrowserRows& rows)
{
    // A search that finds nothing leaves the date column's title as it was.
    if (!columnTitleSet_ && !rows.isEmpty()) {
        // Patient mode titles the date column with the panel's birth date label, study mode with
        // the StudyDate text; an empty title leaves the old one.
        const QString title = searchedMode_ == BrowserQuery::Mode::Patients
                                  ? ctx_.panel.label(PatientPanel::BirthDate)
                                  : studyDateTitle_;
        if (!title.isEmpty())
            model_.setColumnTitle(DatabaseBrowserModel::DateColumn, title);
        columnTitleSet_ = true;
    }
    model_.appendRows(rows);
}

void DatabaseBrowser::searchEnded()
{
    searchProgress->setVisible(false);
}

void DatabaseBrowser::sortByColumn(int column)
{
    model_.sortByColumn(column);
}

int DatabaseBrowser::selectedRow() const
{
    const QModelIndexList rows = resultList->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; -1 means nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool DatabaseBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The right button on a row selects it and opens PopDB at the mouse.
    if (watched == resultList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = resultList->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                resultList->selectRow(index.row());
                rowMenu->popup(mouse->globalPosition().toPoint());
            }
            // Every right press in the viewport is consumed, even on empty space, where no menu
            // opens and the selection stays.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DatabaseBrowser::openSelectedImageList()
{
    ErrorGuard guard(ctx_.logger, ImageListSource);
    guard.step([&] {
        const int index = selectedRow();
        // With no row selected, StationError 91 is raised inside the guarded step and the list is
        // not opened.
        if (index < 0)
            throw StationError(91, QStringLiteral("Object variable or With block variable not set"));
        const BrowserRow& row = model_.row(index);
        ImageListQuery query;
        query.patientId = row.patientId;
        query.lastName = row.lastName;
        query.firstName = row.firstName;
        query.ofStudy = row.study;
        query.studyUid = row.studyUid;
        // The window caption reads "last, first - ID", e.g. "A, B - 42".
        openImageList(query, row.lastName + QStringLiteral(", ") + row.firstName + QStringLiteral(" - ")
                                 + row.patientId);
    });
}

void DatabaseBrowser::openImageList(const ImageListQuery& query, const QString& caption)
{
    // Only one image list at a time: an open one is closed before the new one is made.
    if (imagesForm_)
        imagesForm_->close();
    // Parented to the top-level window, so it is a window of its own.
    auto* form = new ImagesForm(ctx_, query, window());
    form->setWindowTitle(caption);
    // The list's strip signals reach the main window through this browser's own signals and slots.
    connect(form, &ImagesForm::openImage, this, &DatabaseBrowser::addImageToStrip);
    connect(form, &ImagesForm::showImage, this, &DatabaseBrowser::showImageInStrip);
    connect(form, &ImagesForm::removeFromStrip, this, &DatabaseBrowser::removeImageFromStrip);
    connect(form, &ImagesForm::batchOpenChanged, this, &DatabaseBrowser::batchOpenChanged);
    imagesForm_ = form;
    // Loaded before imageListOpened is sent and before it shows.
    form->load();
    emit imageListOpened();
    form->show();
}

void DatabaseBrowser::takeSelectedPatient()
{
    const int index = selectedRow();
    if (index < 0)
        return;
    const BrowserRow row = model_.row(index);
    // The tag holds "birth|sex": section 0,0 is the text before the first bar and section 1 is all
    // after it, so "19800101|f" gives "19800101" and "f", stored as "F".
    const QString birthDate = row.tag().section(QLatin1Char('|'), 0, 0);
    const QString sex = row.tag().section(QLatin1Char('|'), 1);
    // Message 64, a blank line, then the row's name and birth date; any answer but Yes leaves
    // everything as it was.
    const QString question = ctx_.messages.text(64) + QStringLiteral("\r\n\r\n") + row.lastName
                             + QStringLiteral(", ") + row.firstName + QStringLiteral(", ") + birthDate;
    if (QMessageBox::question(this, ctx_.identity.ApplicationTitle, question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    ErrorGuard guard(ctx_.logger, SetPatientSource);
    // The study is cleared in a step of its own before the panel values are set.
    guard.step([&] { ctx_.patients.ClearStudy(); });
    // The patient is stored already: only the panel takes it; rows 6 to 8 stay.
    guard.step([&] {
        ctx_.panel.setValue(PatientPanel::LastName, row.lastName);
        ctx_.panel.setValue(PatientPanel::PatientID, row.patientId);
        ctx_.panel.setValue(PatientPanel::FirstName, row.firstName);
        ctx_.panel.setValue(PatientPanel::BirthDate, birthDate);
        ctx_.panel.setValue(PatientPanel::Sex, sex.toUpper());
    });
    guard.step([&] {
        // The new window caption is sent to the receivers of patientTakenOver.
        emit patientTakenOver(
            PatientRecords::windowCaption(ctx_.identity, row.patientId, row.lastName, row.firstName, true));
    });
}

}  // namespace station
