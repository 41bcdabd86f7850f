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

const QString DatabaseBrowser::SearchSource = QStringLiteral("MainForm Database cmdSearch_click");
const QString DatabaseBrowser::ImageListSource = QStringLiteral("MainForm lvDatabase_DblClick");
const QString DatabaseBrowser::SetPatientSource = QStringLiteral("MainForm PopDBSet_Click");

DatabaseBrowser::DatabaseBrowser(DatabaseWindowContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), search_(context.database.databasePath())
{
    setObjectName(QStringLiteral("tabQuery"));
    buildControls();
    connect(cmdSearch, &QPushButton::clicked, this, &DatabaseBrowser::cmdSearch_Click);
    for (QLineEdit* box : txtSearch)
        connect(box, &QLineEdit::returnPressed, this, &DatabaseBrowser::cmdSearch_Click);
    for (QRadioButton* option : optSearchBy)
        connect(option, &QRadioButton::clicked, this, &DatabaseBrowser::optSearchBy_Click);
    connect(lvDatabase->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DatabaseBrowser::lvDatabase_ColumnClick);
    connect(lvDatabase, &QTableView::doubleClicked, this, &DatabaseBrowser::lvDatabase_DblClick);
    connect(PopDBSet, &QAction::triggered, this, &DatabaseBrowser::PopDBSet_Click);
    connect(PopDBImages, &QAction::triggered, this, &DatabaseBrowser::PopDBImages_Click);
    connect(&search_, &BrowserSearch::rowsFound, this, &DatabaseBrowser::rowsFound);
    connect(&search_, &BrowserSearch::finished, this, [this] { searchEnded(); });
    connect(&search_, &BrowserSearch::failed, this, [this](int number, const QString& description) {
        ctx_.logger.logError(number, description, SearchSource);
        searchEnded();
    });

    // The mode of the last run: "Query"/"SearchByPatient" non-zero is the patient search.
    optSearchBy[ctx_.settings.SearchByPatient != 0 ? 0 : 1]->setChecked(true);
    showPeriodControls();
    loadCaptions();
}

DatabaseBrowser::~DatabaseBrowser()
{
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
    lblSearchBy = label("lblSearchBy", "Search by:");
    auto* modes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* const optionTexts[] = {"Patient", "Study"};
    for (int i = 0; i < 2; ++i) {
        optSearchBy[i] = new QRadioButton(QString::fromLatin1(optionTexts[i]), this);
        optSearchBy[i]->setObjectName(QStringLiteral("optSearchBy_%1").arg(i));
        group->addButton(optSearchBy[i], i);
        modes->addWidget(optSearchBy[i]);
    }
    modes->addStretch(1);
    fields->addWidget(lblSearchBy, 0, 0);
    fields->addLayout(modes, 0, 1);

    lblOwnerName = label("lblOwnerName", "Name:");
    lblPatientID = label("lblPatientID", "Patient ID:");
    for (int i = 0; i < 2; ++i) {
        txtSearch[i] = new QLineEdit(this);
        txtSearch[i]->setObjectName(QStringLiteral("txtSearch_%1").arg(i));
        txtSearch[i]->setClearButtonEnabled(true);
    }
    lblOwnerName->setBuddy(txtSearch[0]);
    lblPatientID->setBuddy(txtSearch[1]);
    fields->addWidget(lblOwnerName, 1, 0);
    fields->addWidget(txtSearch[0], 1, 1);
    fields->addWidget(lblPatientID, 2, 0);
    fields->addWidget(txtSearch[1], 2, 1);

    lblPeriod = label("lblPeriod", "Exam. date:");
    cboPeriod = new QComboBox(this);
    cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
    for (const char* entry : {"All", "Today", "Yesterday", "Last 7 days", "Last 30 days"})
        cboPeriod->addItem(QString::fromLatin1(entry));
    TypingBlocker::install(cboPeriod);
    lblPeriod->setBuddy(cboPeriod);
    fields->addWidget(lblPeriod, 3, 0);
    fields->addWidget(cboPeriod, 3, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);

    auto* searchRow = new QHBoxLayout;
    searchProgress = new QProgressBar(this);
    searchProgress->setObjectName(QStringLiteral("searchProgress"));
    searchProgress->setRange(0, 0);  // busy: how long a search takes is not known before it ends
    searchProgress->setTextVisible(false);
    searchProgress->setMaximumHeight(cboPeriod->sizeHint().height() / 2);
    searchProgress->setVisible(false);
    cmdSearch = new QPushButton(QStringLiteral("Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    searchRow->addWidget(searchProgress, 1);
    searchRow->addStretch(0);
    searchRow->addWidget(cmdSearch);
    layout->addLayout(searchRow);

    lvDatabase = new QTableView(this);
    lvDatabase->setObjectName(QStringLiteral("lvDatabase"));
    lvDatabase->setModel(&model_);
    lvDatabase->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDatabase->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDatabase->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDatabase->verticalHeader()->hide();
    lvDatabase->verticalHeader()->setDefaultSectionSize(lvDatabase->fontMetrics().height() + 6);
    lvDatabase->horizontalHeader()->setSectionsClickable(true);
    lvDatabase->horizontalHeader()->setHighlightSections(false);
    lvDatabase->horizontalHeader()->setStretchLastSection(true);
    lvDatabase->setWordWrap(false);
    lvDatabase->viewport()->installEventFilter(this);
    layout->addWidget(lvDatabase, 1);

    PopDB = new QMenu(this);
    PopDB->setObjectName(QStringLiteral("PopDB"));
    PopDBSet = PopDB->addAction(QStringLiteral("Set as patient data"));
    PopDBSet->setObjectName(QStringLiteral("PopDBSet"));
    PopDBImages = PopDB->addAction(QStringLiteral("Open image list"));
    PopDBImages->setObjectName(QStringLiteral("PopDBImages"));
}

void DatabaseBrowser::loadCaptions()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm InitFormControls"));
    CaptionLoader captions(ctx_.texts);
    for (int i = 0; i < 2; ++i)
        captions.component(QStringLiteral("optSearchBy_item%1").arg(i + 1),
                           [this, i](const QString& t) { optSearchBy[i]->setText(t); });
    for (int i = 0; i < cboPeriod->count(); ++i)
        captions.component(QStringLiteral("cboPeriod_item%1").arg(i + 1),
                           [this, i](const QString& t) { cboPeriod->setItemText(i, t); });
    captions.component(cmdSearch->objectName(), [this](const QString& t) { cmdSearch->setText(t); });
    for (QLabel* l : {lblSearchBy, lblOwnerName, lblPatientID, lblPeriod})
        captions.title(l->objectName(), [l](const QString& t) { l->setText(t); });
    for (QAction* a : {PopDBSet, PopDBImages})
        captions.component(a->objectName(), [a](const QString& t) { a->setText(t); });
    captions.logFirstFailure(guard);
    // The name columns carry the labels of the patient list.
    model_.setColumnTitle(DatabaseBrowserModel::LastNameColumn, ctx_.panel.label(PatientPanel::LastName));
    model_.setColumnTitle(DatabaseBrowserModel::FirstNameColumn, ctx_.panel.label(PatientPanel::FirstName));
}

void DatabaseBrowser::showPeriodControls()
{
    const bool studies = optSearchBy[1]->isChecked();
    cboPeriod->setEnabled(studies);
    cboPeriod->setVisible(studies);
    lblPeriod->setVisible(studies);
}

void DatabaseBrowser::optSearchBy_Click()
{
    const int byPatient = optSearchBy[0]->isChecked() ? 1 : 0;
    ctx_.store.setText(QStringLiteral("Query"), QStringLiteral("SearchByPatient"), QString::number(byPatient));
    ctx_.settings.SearchByPatient = qint16(byPatient);
    showPeriodControls();
}

void DatabaseBrowser::cmdSearch_Click()
{
    if (txtSearch[0]->text().isEmpty())
        txtSearch[0]->setText(QStringLiteral("*"));
    BrowserQuery query;
    query.mode = optSearchBy[0]->isChecked() ? BrowserQuery::Mode::Patients : BrowserQuery::Mode::Studies;
    query.nameText = txtSearch[0]->text();
    query.idText = txtSearch[1]->text();
    query.period = cboPeriod->currentIndex();
    searchedMode_ = query.mode;
    columnTitleSet_ = false;
    if (query.mode == BrowserQuery::Mode::Studies) {
        LanguageTexts::Batch batch(ctx_.texts);
        studyDateTitle_ = ctx_.texts.TitleText(QStringLiteral("StudyDate"));
    }
    model_.clear();
    searchProgress->setVisible(true);
    search_.start(query, today());
}

void DatabaseBrowser::rowsFound(const BrowserRows& rows)
{
    // A search that finds nothing leaves the date column's title as it was.
    if (!columnTitleSet_ && !rows.isEmpty()) {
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

void DatabaseBrowser::lvDatabase_ColumnClick(int column)
{
    model_.sortByColumn(column);
}

int DatabaseBrowser::selectedRow() const
{
    const QModelIndexList rows = lvDatabase->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool DatabaseBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The right button on a row selects it and opens PopDB at the mouse.
    if (watched == lvDatabase->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = lvDatabase->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                lvDatabase->selectRow(index.row());
                PopDB->popup(mouse->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DatabaseBrowser::lvDatabase_DblClick()
{
    ErrorGuard guard(ctx_.logger, ImageListSource);
    guard.step([&] {
        const int index = selectedRow();
        if (index < 0)
            throw StationError(91, QStringLiteral("Object variable or With block variable not set"));
        const BrowserRow& row = model_.row(index);
        ImageListQuery query;
        query.patientId = row.patientId;
        query.lastName = row.lastName;
        query.firstName = row.firstName;
        query.ofStudy = row.study;
        query.studyUid = row.studyUid;
        openImageList(query, row.lastName + QStringLiteral(", ") + row.firstName + QStringLiteral(" - ")
                                 + row.patientId);
    });
}

void DatabaseBrowser::openImageList(const ImageListQuery& query, const QString& caption)
{
    if (imagesForm_)
        imagesForm_->close();
    auto* form = new ImagesForm(ctx_, query, window());
    form->setWindowTitle(caption);
    connect(form, &ImagesForm::openImage, this, &DatabaseBrowser::addImageToStrip);
    connect(form, &ImagesForm::showImage, this, &DatabaseBrowser::showImageInStrip);
    connect(form, &ImagesForm::removeFromStrip, this, &DatabaseBrowser::removeImageFromStrip);
    connect(form, &ImagesForm::batchOpenChanged, this, &DatabaseBrowser::batchOpenChanged);
    imagesForm_ = form;
    form->Form_Load();
    emit imageListOpened();
    form->show();
}

void DatabaseBrowser::PopDBSet_Click()
{
    const int index = selectedRow();
    if (index < 0)
        return;
    const BrowserRow row = model_.row(index);
    const QString birthDate = row.tag().section(QLatin1Char('|'), 0, 0);
    const QString sex = row.tag().section(QLatin1Char('|'), 1);
    const QString question = ctx_.messages.text(64) + QStringLiteral("\r\n\r\n") + row.lastName
                             + QStringLiteral(", ") + row.firstName + QStringLiteral(", ") + birthDate;
    if (QMessageBox::question(this, ctx_.identity.ApplicationTitle, question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    ErrorGuard guard(ctx_.logger, SetPatientSource);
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
        emit patientTakenOver(
            PatientRecords::windowCaption(ctx_.identity, row.patientId, row.lastName, row.firstName, true));
    });
}

}  // namespace station
