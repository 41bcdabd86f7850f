#include "database/widgets/FieldEditForm.h"

#include "core/CaptionLoader.h"
#include "core/DateTexts.h"
#include "core/DicomTagFile.h"
#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/Settings.h"
#include "core/StationFolders.h"
#include "core/StationIdentity.h"
#include "core/Twips.h"
#include "core/WindowPlacement.h"
#include "core/widgets/TypingBlocker.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientDataEntry.h"
#include "database/PatientDatabase.h"
#include "database/PatientEntryAids.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace station {

const QString FieldEditForm::ApplySource = QStringLiteral("FieldEditForm cmdApply");

namespace {
const QString LoadSource = QStringLiteral("FieldEditForm Form_Load");
const QString PlacementName = QStringLiteral("FieldEditForm");
// The boxes of panel rows 1 to 8 (the sex row is the combo box).
constexpr int InputOfRow[8] = {FieldEditForm::LastName, FieldEditForm::PatientId, FieldEditForm::FirstName,
                               FieldEditForm::BirthDate, -1, FieldEditForm::AccessionNumber,
                               FieldEditForm::BodyPart, FieldEditForm::StudyDescription};
}  // namespace

FieldEditForm::FieldEditForm(DatabaseWindowContext& context, Mode mode, QList<DicomTagRow>& mainTags,
                             int mainTabsLeft, QWidget* owner)
    : QDialog(owner),
      ctx_(context),
      mode_(mode),
      mainTags_(mainTags),
      counter_(StationFolders(context.appFolder).patientIdSeedFile())
{
    setObjectName(QStringLiteral("FieldEditForm"));
    setWindowTitle(QStringLiteral("Patient Data"));
    setModal(true);
    buildControls();
    applyPlacement(mainTabsLeft);
}

void FieldEditForm::buildControls()
{
    const char* const labels[9] = {"Owner Name *", "PatientID *",  "Patient Name *", "Date of Birth *", "Sex *",
                                   "Accession",    "Bodypart",     "Description",    ""};
    for (int i = 0; i < 9; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->installEventFilter(this);
    }
    for (int i = 0; i < 7; ++i) {
        txtInput[i] = new QLineEdit(this);
        txtInput[i]->setObjectName(QStringLiteral("txtInput_%1").arg(i));
        txtInput[i]->installEventFilter(this);
        connect(txtInput[i], &QLineEdit::textEdited, this, [this, i] { markMissing(txtInput[i], false); });
    }
    // Ten characters hold a numeric date; the box also holds the station's own
    // short date when its format is longer (month names).
    int longest = 10;
    for (int month = 1; month <= 12; ++month)
        longest = std::max(longest, int(DateTexts::shortDate(QDate(2000, month, 28)).size()));
    txtInput[BirthDate]->setMaxLength(longest);
    cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    TypingBlocker::install(cboSex);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedSize(16, 16);
    Label2->installEventFilter(this);

    auto* fields = new QGridLayout;
    for (int row = 0; row < 8; ++row) {
        fields->addWidget(Label1[row], row, 0);
        QWidget* box = InputOfRow[row] < 0 ? static_cast<QWidget*>(cboSex) : txtInput[InputOfRow[row]];
        Label1[row]->setBuddy(box);
        fields->addWidget(box, row, 1, 1, row == 3 ? 1 : 2);
    }
    fields->addWidget(Label1[8], 3, 2);
    fields->setColumnStretch(1, 1);

    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdQuery = new QPushButton(QStringLiteral("Query"), this);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdTags = new QPushButton(QStringLiteral("More >>"), this);
    cmdTags->setObjectName(QStringLiteral("cmdTags"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addWidget(cmdQuery);
    buttons->addWidget(cmdTags);
    buttons->addStretch(1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);
    Frame1 = new OptionalTagsEditor(this);
    Frame1->hide();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Frame1, 1);
    setFixedWidth(Twips::toPixels(NarrowWidthTwips));

    // Patient ID first, then the rows in their order.
    QWidget* order[] = {txtInput[PatientId], txtInput[LastName], txtInput[FirstName], txtInput[BirthDate], cboSex,
                        txtInput[AccessionNumber], txtInput[BodyPart], txtInput[StudyDescription], cmdApply,
                        cmdCancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(cmdApply, &QPushButton::clicked, this, &FieldEditForm::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdQuery, &QPushButton::clicked, this, &FieldEditForm::cmdQuery_Click);
    connect(cmdTags, &QPushButton::clicked, this, &FieldEditForm::cmdTags_Click);
}

void FieldEditForm::applyPlacement(int mainTabsLeft)
{
    const WindowPlacement p = WindowPlacement::LoadWindowPlacement(ctx_.store, ctx_.logger, PlacementName);
    if (p.hasSize())
        move(Twips::toPixels(p.Left), Twips::toPixels(p.Top));
    else
        move(mainTabsLeft - width(), Twips::toPixels(780));
}

void FieldEditForm::loadCaptions()
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    CaptionLoader captions(ctx_.texts);
    for (QPushButton* b : {cmdApply, cmdCancel, cmdQuery})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    captions.logFirstFailure(guard);
    Frame1->loadCaptions(ctx_.texts);
}

void FieldEditForm::Form_Load(const QString& caption)
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    guard.step([&] { Frame1->setRows(mainTags_); });
    guard.step([&] {
        Label1[8]->setText(QStringLiteral("[ ") + DateTexts::shortDate(today()) + QStringLiteral(" ]"));
        lookupId_.clear();
    });
    loadCaptions();
    guard.step([&] {
        cboSex->addItems({QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")});
        cboSex->setCurrentIndex(0);
    });
    guard.step([&] {
        if (mode_ != Mode::EditPatient)
            return;
        openingId_ = ctx_.panel.value(PatientPanel::PatientID);
        for (int row = 1; row <= PatientPanel::RowCount; ++row) {
            if (InputOfRow[row - 1] >= 0)
                txtInput[InputOfRow[row - 1]]->setText(ctx_.panel.value(row));
        }
    });
    guard.step([&] {
        for (int row = 1; row <= PatientPanel::RowCount; ++row) {
            const QString label = ctx_.panel.label(row);
            if (!label.isEmpty())
                Label1[row - 1]->setText(label);
        }
    });
    guard.step([&] {
        const int sex = cboSex->findText(ctx_.panel.value(PatientPanel::Sex).toUpper());
        if (sex >= 0)
            cboSex->setCurrentIndex(sex);
    });
    if (!caption.isEmpty())
        setWindowTitle(caption);
    guard.step([&] { prepareIdBox(); });
    adjustSize();
}

void FieldEditForm::prepareIdBox()
{
    const bool unique = ctx_.settings.UniquePatientID == 1;
    txtInput[PatientId]->setEnabled(true);
    if (mode_ == Mode::NewPatient && unique) {
        // A number beyond 16 bits is logged and leaves the box for typing.
        counterLoaded_ = counter_.load();
        if (counterLoaded_) {
            txtInput[PatientId]->setText(QString::number(counter_.value()));
            txtInput[PatientId]->setEnabled(false);
        }
    } else if (mode_ == Mode::EditPatient && unique) {
        txtInput[PatientId]->setEnabled(false);
    }
    if (unique || mode_ == Mode::EditPatient)
        lookupId_ = txtInput[PatientId]->text();
}

PatientEntry FieldEditForm::entry() const
{
    PatientEntry e;
    e.lastName = txtInput[LastName]->text();
    e.patientId = txtInput[PatientId]->text();
    e.firstName = txtInput[FirstName]->text();
    e.birthDate = txtInput[BirthDate]->text();
    e.sex = cboSex->currentText();
    e.accessionNumber = txtInput[AccessionNumber]->text();
    e.bodyPart = txtInput[BodyPart]->text();
    e.studyDescription = txtInput[StudyDescription]->text();
    return e;
}

void FieldEditForm::takeQueryHit(const PatientEntry& hit)
{
    txtInput[LastName]->setText(hit.lastName);
    txtInput[PatientId]->setText(hit.patientId);
    txtInput[FirstName]->setText(hit.firstName);
    txtInput[BirthDate]->setText(hit.birthDate);
    normaliseBirthDate();
    const int sex = cboSex->findText(hit.sex.toUpper());
    if (sex >= 0)
        cboSex->setCurrentIndex(sex);
}

void FieldEditForm::markMissing(QLineEdit* box, bool missing)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, missing ? QColor(255, 0, 0) : palette().color(QPalette::Base));
    box->setPalette(pal);
}

void FieldEditForm::cmdApply_Click()
{
    if (mode_ == Mode::NewPatient) {
        // A new patient starts a new study, also when the entries turn out incomplete.
        ErrorGuard(ctx_.logger, ApplySource).step([&] { ctx_.patients.ClearStudy(); });
        ctx_.study.StudyInstanceUID.clear();
        ctx_.study.SeriesInstanceUID.clear();
    }
    normaliseBirthDate();
    const PatientEntry e = entry();
    const QList<PatientDataEntry::Field> missing = PatientDataEntry::missingFields(e);
    if (!missing.isEmpty()) {
        QString list;
        for (PatientDataEntry::Field field : missing) {
            list += Label1[field]->text() + QStringLiteral("\r\n");
            markMissing(txtInput[field], true);
        }
        QMessageBox::warning(this, ctx_.identity.ApplicationTitle,
                             ctx_.messages.text(42) + QStringLiteral("\r\n") + list);
        return;
    }
    if (!applyEntries(e))
        return;
    SaveTags();
    accept();
}

bool FieldEditForm::applyEntries(const PatientEntry& e)
{
    try {
        const bool counts = mode_ == Mode::NewPatient && ctx_.settings.UniquePatientID == 1;
        // An exhausted number would be handed out again to the next patient:
        // refused before anything is stored under it.
        if (counts && !counter_.canAdvance())
            throw StationError(StationError::Overflow, QStringLiteral("Overflow"));
        if (lookupId_.isEmpty())
            lookupId_ = e.patientId;
        if (mode_ == Mode::EditPatient && e.patientId != openingId_)
            lookupId_ = e.patientId;
        PatientDataEntry data(ctx_.database, ctx_.panel);
        // A look-up that fails finds nothing: the patient is added (and that logs its failure).
        const PatientDataEntry::Stored stored = ctx_.database.QueryPatientDatabase(
            [&](PatientDatabase&) { return data.lookUp(lookupId_, e); }).value_or(PatientDataEntry::Stored{});
        if (stored.differs) {
            const PatientRow& row = *stored.row;
            const QString question = ctx_.messages.text(43) + QStringLiteral("\r\n") + row.PATID
                                     + QStringLiteral("\r\n\r\n") + row.LastName + QStringLiteral("\r\n")
                                     + row.FirstName + QStringLiteral("\r\n") + DateTexts::shortDate(row.Birthdate);
            if (QMessageBox::question(this, ctx_.identity.ApplicationTitle, question,
                                      QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes)
                data.overwrite(lookupId_, e);
        }
        ctx_.database.ClosePatientDatabase();
        // The panel takes the entries also when the overwrite was declined.
        data.takeIntoPanel(e);
        if (!stored.row)
            ctx_.patients.AddPatient2Database();
        if (mode_ == Mode::EditPatient)
            ctx_.images.ApplyCurrentPatientSettingsToImages();
        if (counts)
            counter_.advance();
        emit patientApplied(PatientRecords::windowCaption(ctx_.identity, e.patientId, e.lastName, e.firstName));
        return true;
    } catch (...) {
        const auto [number, description] = ErrorGuard::describe(std::current_exception());
        ctx_.logger.logError(number, description, ApplySource);
        QMessageBox::critical(this, ctx_.identity.ApplicationTitle,
                              QStringLiteral("#") + QString::number(number) + QStringLiteral(": ") + description);
        return false;
    }
}

void FieldEditForm::SaveTags()
{
    try {
        const QList<DicomTagRow> rows = Frame1->rows();
        DicomTagFile::save(ctx_.appFolder, rows);
        mainTags_ = rows;
        emit tagsSaved();
    } catch (...) {
        const auto [number, description] = ErrorGuard::describe(std::current_exception());
        ctx_.logger.logError(number, description, QStringLiteral("SaveTags"));
        QMessageBox::critical(this, ctx_.identity.ApplicationTitle,
                              QString::number(number) + QStringLiteral(" - ") + description);
    }
}

void FieldEditForm::cmdQuery_Click()
{
    const PatientEntry e = entry();
    const bool enough = e.birthDate.size() > 2 || e.firstName.size() > 2 || e.patientId.size() > 2
                        || e.lastName.size() > 2;
    if (enough) {
        emit patientQueryRequested(this);
        return;
    }
    QString text;
    {
        LanguageTexts::Batch batch(ctx_.texts);
        text = ctx_.texts.MessageText(69);
    }
    QMessageBox::warning(this, ctx_.identity.ApplicationTitle, text);
}

void FieldEditForm::cmdTags_Click()
{
    const bool wide = !isWide();
    Frame1->setVisible(wide);
    setFixedWidth(Twips::toPixels(wide ? WideWidthTwips : NarrowWidthTwips));
    CaptionLoader captions(ctx_.texts);
    cmdTags->setText(wide ? QStringLiteral("<< Less") : QStringLiteral("More >>"));
    captions.component(wide ? QStringLiteral("cmdTags.Less") : QStringLiteral("cmdTags.More"),
                       [this](const QString& t) { cmdTags->setText(t); });
}

void FieldEditForm::normaliseBirthDate()
{
    QLineEdit* box = txtInput[BirthDate];
    if (!box->text().isEmpty())
        box->setText(PatientEntryAids::normalisedBirthDate(box->text()));
}

void FieldEditForm::fillTestData()
{
    txtInput[LastName]->setText(QStringLiteral("Test"));
    txtInput[PatientId]->setText(QStringLiteral("123-456-789"));
    txtInput[FirstName]->setText(QStringLiteral("Test"));
    txtInput[BirthDate]->setText(DateTexts::shortDate(today()));
    txtInput[AccessionNumber]->setText(QStringLiteral("12345678"));
    txtInput[BodyPart]->setText(QStringLiteral("Any"));
    txtInput[StudyDescription]->setText(QStringLiteral("Test"));
}

bool FieldEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == txtInput[PatientId] && ctx_.settings.CPR) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        QLineEdit* id = txtInput[PatientId];
        if (typed.size() == 1 && PatientEntryAids::cprDashDue(id->text(), typed[0])) {
            const QDate birth = PatientEntryAids::cprBirthDate(id->text());
            id->setText(id->text() + QLatin1Char('-'));
            id->setCursorPosition(7);
            if (birth.isValid())
                txtInput[BirthDate]->setText(DateTexts::shortDate(birth));
        }
    } else if (event->type() == QEvent::FocusOut && std::find(std::begin(txtInput), std::end(txtInput), watched)
                                                        != std::end(txtInput)) {
        normaliseBirthDate();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label2)
            fillTestData();
        else if (std::find(std::begin(Label1), std::end(Label1), watched) != std::end(Label1))
            txtInput[BirthDate]->setText(DateTexts::shortDate(today()));
    }
    return QDialog::eventFilter(watched, event);
}

void FieldEditForm::done(int result)
{
    const QRect frame = geometry();
    WindowPlacement::SaveWindowPlacement(ctx_.store, PlacementName, Twips::fromPixels(frame.x()),
                                         Twips::fromPixels(frame.y()), Twips::fromPixels(frame.width()),
                                         Twips::fromPixels(frame.height()));
    QDialog::done(result);
}

}  // namespace station
