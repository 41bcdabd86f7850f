/*
 * Runs the patient data dialog from loading to closing. The constructor builds the controls and
 * places the window. load() then fills the dialog from the patient panel and prepares the ID box,
 * with each part run as a step of one ErrorGuard under LoadSource. apply() checks the required
 * fields and hands them to applyEntries(). applyEntries() looks up and stores the patient, updates
 * the panel and images, and advances the ID counter. SaveTags() and accept() follow only when that
 * succeeds. The event filter provides the typing aids, and done() saves the window placement on
 * every close.
 */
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

// Log source for failures of apply's study reset and of applyEntries.
const QString FieldEditForm::ApplySource = QStringLiteral("FieldEditForm cmdApply");

namespace {
const QString LoadSource = QStringLiteral("FieldEditForm Form_Load");
// The same key is read in applyPlacement and written in done(), so a saved placement is restored
// on the next opening.
const QString PlacementName = QStringLiteral("FieldEditForm");
// The boxes of panel rows 1 to 8 (the sex row is the combo box).
constexpr int InputOfRow[8] = {FieldEditForm::LastName, FieldEditForm::PatientId, FieldEditForm::FirstName,
                               FieldEditForm::BirthDate, -1, FieldEditForm::AccessionNumber,
                               FieldEditForm::BodyPart, FieldEditForm::StudyDescription};
}  // namespace

// counter_ only gets the seed file path here; it is loaded in prepareIdBox and advanced in
// applyEntries.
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
    // The ninth label is empty; load() puts today's date hint in it, beside the birth date box.
    const char* const labels[9] = {"Owner Name *", "PatientID *",  "Patient Name *", "Date of Birth *", "Sex *",
                                   "Accession",    "Bodypart",     "Description",    ""};
    // Every label gets the filter, so a double-click on any of them puts today into the birth date
    // box.
    for (int i = 0; i < 9; ++i) {
        fieldLabels[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        fieldLabels[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        fieldLabels[i]->installEventFilter(this);
    }
    for (int i = 0; i < 7; ++i) {
        inputs[i] = new QLineEdit(this);
        inputs[i]->setObjectName(QStringLiteral("txtInput_%1").arg(i));
        inputs[i]->installEventFilter(this);
        // textEdited fires only on user edits, not setText(), so typing clears a red mark but a
        // query hit filling the box does not.
        connect(inputs[i], &QLineEdit::textEdited, this, [this, i] { markMissing(inputs[i], false); });
    }
    // Ten characters hold a numeric date; the box also holds the station's own
    // short date when its format is longer (month names).
    int longest = 10;
    // Day 28 exists in every month, so each month's short date of 2000 is measured; the longest
    // sets the limit, never below 10.
    for (int month = 1; month <= 12; ++month)
        longest = std::max(longest, int(DateTexts::shortDate(QDate(2000, month, 28)).size()));
    inputs[BirthDate]->setMaxLength(longest);
    sexBox = new QComboBox(this);
    sexBox->setObjectName(QStringLiteral("cboSex"));
    TypingBlocker::install(sexBox);
    testDataLabel = new QLabel(this);
    testDataLabel->setObjectName(QStringLiteral("Label2"));
    // An empty 16 by 16 label whose double-click fills test data (see eventFilter).
    testDataLabel->setFixedSize(16, 16);
    testDataLabel->installEventFilter(this);

    auto* fields = new QGridLayout;
    // InputOfRow maps each panel row to its box, and -1 (row index 4) takes the sex combo. The
    // birth date row spans one column so the date hint fits beside it; every other box spans two.
    for (int row = 0; row < 8; ++row) {
        fields->addWidget(fieldLabels[row], row, 0);
        QWidget* box = InputOfRow[row] < 0 ? static_cast<QWidget*>(sexBox) : inputs[InputOfRow[row]];
        fieldLabels[row]->setBuddy(box);
        fields->addWidget(box, row, 1, 1, row == 3 ? 1 : 2);
    }
    fields->addWidget(fieldLabels[8], 3, 2);
    fields->setColumnStretch(1, 1);

    applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName(QStringLiteral("cmdApply"));
    applyButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    queryButton = new QPushButton(QStringLiteral("Query"), this);
    queryButton->setObjectName(QStringLiteral("cmdQuery"));
    tagsButton = new QPushButton(QStringLiteral("More >>"), this);
    tagsButton->setObjectName(QStringLiteral("cmdTags"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testDataLabel);
    buttons->addWidget(queryButton);
    buttons->addWidget(tagsButton);
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);
    tagsEditor = new OptionalTagsEditor(this);
    tagsEditor->hide();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(tagsEditor, 1);
    // Starts narrow with the tags editor hidden; toggleTagsFrame widens it.
    setFixedWidth(Twips::toPixels(NarrowWidthTwips));

    // Patient ID first, then the rows in their order.
    QWidget* order[] = {inputs[PatientId], inputs[LastName], inputs[FirstName], inputs[BirthDate], sexBox,
                        inputs[AccessionNumber], inputs[BodyPart], inputs[StudyDescription], applyButton,
                        cancelButton};
    // Chains each widget to the next, so Tab runs from the patient ID through the rows to Cancel.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(applyButton, &QPushButton::clicked, this, &FieldEditForm::apply);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(queryButton, &QPushButton::clicked, this, &FieldEditForm::queryPatient);
    connect(tagsButton, &QPushButton::clicked, this, &FieldEditForm::toggleTagsFrame);
}

// Only the saved position is used, converted from twips. Without a saved size, the dialog's right
// edge meets the main tabs' left edge, 780 twips down.
void FieldEditForm::applyPlacement(int mainTabsLeft)
{
    const WindowPlacement p = WindowPlacement::LoadWindowPlacement(ctx_.store, ctx_.logger, PlacementName);
    if (p.hasSize())
        move(Twips::toPixels(p.Left), Twips::toPixels(p.Top));
    else
        move(mainTabsLeft - width(), Twips::toPixels(780));
}

// Only these three buttons are captioned here; the tags button gets its caption in
// toggleTagsFrame, from its current state.
void FieldEditForm::loadCaptions()
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    CaptionLoader captions(ctx_.texts);
    for (QPushButton* b : {applyButton, cancelButton, queryButton})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    captions.logFirstFailure(guard);
    tagsEditor->loadCaptions(ctx_.texts);
}

void FieldEditForm::load(const QString& caption)
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    guard.step([&] { tagsEditor->setRows(mainTags_); });
    guard.step([&] {
        // Shows today as "[ date ]" and clears lookupId_, so prepareIdBox decides the look-up ID
        // afresh.
        fieldLabels[8]->setText(QStringLiteral("[ ") + DateTexts::shortDate(today()) + QStringLiteral(" ]"));
        lookupId_.clear();
    });
    loadCaptions();
    guard.step([&] {
        sexBox->addItems({QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")});
        sexBox->setCurrentIndex(0);
    });
    guard.step([&] {
        // Only editing copies the panel's values. openingId_ keeps the opened ID so applyEntries
        // can tell that it was changed.
        if (mode_ != Mode::EditPatient)
            return;
        openingId_ = ctx_.panel.value(PatientPanel::PatientID);
        // Panel rows 1 to RowCount index InputOfRow, so RowCount must not exceed its eight
        // entries; the sex row (-1) is set separately below.
        for (int row = 1; row <= PatientPanel::RowCount; ++row) {
            if (InputOfRow[row - 1] >= 0)
                inputs[InputOfRow[row - 1]]->setText(ctx_.panel.value(row));
        }
    });
    guard.step([&] {
        // Panel labels replace the default captions only when not empty.
        for (int row = 1; row <= PatientPanel::RowCount; ++row) {
            const QString label = ctx_.panel.label(row);
            if (!label.isEmpty())
                fieldLabels[row - 1]->setText(label);
        }
    });
    guard.step([&] {
        // Upper-casing matches a stored "f" to "F"; an unknown value keeps index 0, "M".
        const int sex = sexBox->findText(ctx_.panel.value(PatientPanel::Sex).toUpper());
        if (sex >= 0)
            sexBox->setCurrentIndex(sex);
    });
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // Runs after the panel values are in the boxes, so in edit mode lookupId_ takes the loaded ID.
    guard.step([&] { prepareIdBox(); });
    adjustSize();
}

void FieldEditForm::prepareIdBox()
{
    // New with unique IDs: a loaded counter fills and locks the box, while a failed load leaves it
    // empty and editable. Edit with unique IDs: the box is locked. Otherwise the box stays
    // editable.
    const bool unique = ctx_.settings.UniquePatientID == 1;
    inputs[PatientId]->setEnabled(true);
    if (mode_ == Mode::NewPatient && unique) {
        // A number beyond 16 bits is logged and leaves the box for typing.
        counterLoaded_ = counter_.load();
        if (counterLoaded_) {
            inputs[PatientId]->setText(QString::number(counter_.value()));
            inputs[PatientId]->setEnabled(false);
        }
    } else if (mode_ == Mode::EditPatient && unique) {
        inputs[PatientId]->setEnabled(false);
    }
    // A new patient without unique IDs leaves lookupId_ empty, so applyEntries falls back to the
    // typed ID.
    if (unique || mode_ == Mode::EditPatient)
        lookupId_ = inputs[PatientId]->text();
}

PatientEntry FieldEditForm::entry() const
{
    PatientEntry e;
    e.lastName = inputs[LastName]->text();
    e.patientId = inputs[PatientId]->text();
    e.firstName = inputs[FirstName]->text();
    e.birthDate = inputs[BirthDate]->text();
    e.sex = sexBox->currentText();
    e.accessionNumber = inputs[AccessionNumber]->text();
    e.bodyPart = inputs[BodyPart]->text();
    e.studyDescription = inputs[StudyDescription]->text();
    return e;
}

// Accession, body part and description are left as typed; the sex stays unchanged when the hit's
// value is not in the list.
void FieldEditForm::takeQueryHit(const PatientEntry& hit)
{
    inputs[LastName]->setText(hit.lastName);
    inputs[PatientId]->setText(hit.patientId);
    inputs[FirstName]->setText(hit.firstName);
    inputs[BirthDate]->setText(hit.birthDate);
    normaliseBirthDate();
    const int sex = sexBox->findText(hit.sex.toUpper());
    if (sex >= 0)
        sexBox->setCurrentIndex(sex);
}

// Clearing restores the dialog's own base colour rather than a saved one.
void FieldEditForm::markMissing(QLineEdit* box, bool missing)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, missing ? QColor(255, 0, 0) : palette().color(QPalette::Base));
    box->setPalette(pal);
}

void FieldEditForm::apply()
{
    if (mode_ == Mode::NewPatient) {
        // A new patient starts a new study, also when the entries turn out incomplete.
        ErrorGuard(ctx_.logger, ApplySource).step([&] { ctx_.patients.ClearStudy(); });
        // The study and series UIDs are cleared so the new patient's images do not join the
        // previous study.
        ctx_.study.StudyInstanceUID.clear();
        ctx_.study.SeriesInstanceUID.clear();
    }
    // Normalised first, so the check and the stored entry see the birth date in the short date
    // format.
    normaliseBirthDate();
    const PatientEntry e = entry();
    const QList<PatientDataEntry::Field> missing = PatientDataEntry::missingFields(e);
    if (!missing.isEmpty()) {
        QString list;
        // Each missing field is named by its label's current text and its box turns red; the
        // dialog stays open for correction.
        for (PatientDataEntry::Field field : missing) {
            list += fieldLabels[field]->text() + QStringLiteral("\r\n");
            markMissing(inputs[field], true);
        }
        QMessageBox::warning(this, ctx_.identity.ApplicationTitle,
                             ctx_.messages.text(42) + QStringLiteral("\r\n") + list);
        return;
    }
    // Tags are saved and the dialog closed only after the patient was stored; a failure keeps the
    // dialog open.
    if (!applyEntries(e))
        return;
    SaveTags();
    accept();
}

bool FieldEditForm::applyEntries(const PatientEntry& e)
{
    try {
        // Only a new patient with unique IDs uses up a counter number.
        const bool counts = mode_ == Mode::NewPatient && ctx_.settings.UniquePatientID == 1;
        // An exhausted number would be handed out again to the next patient:
        // refused before anything is stored under it.
        if (counts && !counter_.canAdvance())
            throw StationError(StationError::Overflow, QStringLiteral("Overflow"));
        // Example: a patient opened as "A1" and edited to "B2" is looked up as "B2". A stored B2
        // row is then compared, otherwise the patient is added.
        if (lookupId_.isEmpty())
            lookupId_ = e.patientId;
        if (mode_ == Mode::EditPatient && e.patientId != openingId_)
            lookupId_ = e.patientId;
        PatientDataEntry data(ctx_.database, ctx_.panel);
        // A look-up that fails finds nothing: the patient is added (and that logs its failure).
        const PatientDataEntry::Stored stored = ctx_.database.QueryPatientDatabase(
            [&](PatientDatabase&) { return data.lookUp(lookupId_, e); }).value_or(PatientDataEntry::Stored{});
        // The stored row differs from the entries: message 43 shows its ID, names and birth date,
        // and only Yes overwrites it.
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
        // A look-up without a row, including a failed one, adds the patient as new.
        if (!stored.row)
            ctx_.patients.addPatientToDatabase();
        // In edit mode the strip's images take the edited patient data.
        if (mode_ == Mode::EditPatient)
            ctx_.images.ApplyCurrentPatientSettingsToImages();
        // Advanced last, so a failure in any earlier step keeps the same number for the next try.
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

// The tag list is written to the file first; mainTags_ is replaced and tagsSaved emitted only when
// that succeeds. A failure is shown as "number - description" and leaves the main list unchanged.
void FieldEditForm::SaveTags()
{
    try {
        const QList<DicomTagRow> rows = tagsEditor->rows();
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

void FieldEditForm::queryPatient()
{
    const PatientEntry e = entry();
    // One field longer than two characters is enough. For example "Lee" as last name is enough,
    // while "Li" alone brings message 69.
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

void FieldEditForm::toggleTagsFrame()
{
    // Flips the tags editor and switches the width between 5025 and 9660 twips. The English text
    // is set first, and a caption found under cmdTags.Less or cmdTags.More replaces it.
    const bool wide = !isWide();
    tagsEditor->setVisible(wide);
    setFixedWidth(Twips::toPixels(wide ? WideWidthTwips : NarrowWidthTwips));
    CaptionLoader captions(ctx_.texts);
    tagsButton->setText(wide ? QStringLiteral("<< Less") : QStringLiteral("More >>"));
    captions.component(wide ? QStringLiteral("cmdTags.Less") : QStringLiteral("cmdTags.More"),
                       [this](const QString& t) { tagsButton->setText(t); });
}

void FieldEditForm::normaliseBirthDate()
{
    QLineEdit* box = inputs[BirthDate];
    // An empty box is left empty rather than normalised.
    if (!box->text().isEmpty())
        box->setText(PatientEntryAids::normalisedBirthDate(box->text()));
}

void FieldEditForm::fillTestData()
{
    // The sex combo keeps its current choice.
    inputs[LastName]->setText(QStringLiteral("Test"));
    inputs[PatientId]->setText(QStringLiteral("123-456-789"));
    inputs[FirstName]->setText(QStringLiteral("Test"));
    inputs[BirthDate]->setText(DateTexts::shortDate(today()));
    inputs[AccessionNumber]->setText(QStringLiteral("12345678"));
    inputs[BodyPart]->setText(QStringLiteral("Any"));
    inputs[StudyDescription]->setText(QStringLiteral("Test"));
}

bool FieldEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // With CPR on, a single-character key in the ID box can trigger the dash before the key
    // reaches the box.
    if (event->type() == QEvent::KeyPress && watched == inputs[PatientId] && ctx_.settings.CPR) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        QLineEdit* id = inputs[PatientId];
        if (typed.size() == 1 && PatientEntryAids::cprDashDue(id->text(), typed[0])) {
            const QDate birth = PatientEntryAids::cprBirthDate(id->text());
            id->setText(id->text() + QLatin1Char('-'));
            // Seven puts the cursor after six digits and the added dash; the birth date is filled
            // only when the ID names a valid date.
            id->setCursorPosition(7);
            if (birth.isValid())
                inputs[BirthDate]->setText(DateTexts::shortDate(birth));
        }
    } else if (event->type() == QEvent::FocusOut && std::find(std::begin(inputs), std::end(inputs), watched)
                                                        != std::end(inputs)) {
        normaliseBirthDate();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == testDataLabel)
            fillTestData();
        else if (std::find(std::begin(fieldLabels), std::end(fieldLabels), watched) != std::end(fieldLabels))
            inputs[BirthDate]->setText(DateTexts::shortDate(today()));
    }
    // Every event is passed on to QDialog::eventFilter, so the filter only adds behaviour on top.
    return QDialog::eventFilter(watched, event);
}

// Runs for Apply, Cancel and closing alike, saving the frame in twips before the dialog ends.
void FieldEditForm::done(int result)
{
    const QRect frame = geometry();
    WindowPlacement::SaveWindowPlacement(ctx_.store, PlacementName, Twips::fromPixels(frame.x()),
                                         Twips::fromPixels(frame.y()), Twips::fromPixels(frame.width()),
                                         Twips::fromPixels(frame.height()));
    QDialog::done(result);
}

}  // namespace station
