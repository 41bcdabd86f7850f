#pragma once

#include "core/DicomTagRow.h"
#include "database/PatientEntry.h"
#include "database/PatientIdCounter.h"
#include "database/widgets/DatabaseWindowContext.h"
#include "database/widgets/OptionalTagsEditor.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace station {

// The patient data dialog: a new patient is typed in, or the current one
// corrected. Apply checks the four required fields (message 42), stores the
// patient (a new row, or the stored row overwritten after message 43),
// takes the entries into the patient panel, gives the strip's images the
// edited patient, advances the sequential patient number and saves the
// optional DICOM tags. Modal; its placement is kept as "FieldEditForm".
//
// Typing aids: with "CPR" on, a dash after a six-digit ID and the birth date
// it names; birth dates shown in the short date format when a box loses the
// focus; a double-click on a label gives today as the birth date, one on
// Label2 fills test data.
class FieldEditForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { NewPatient = 0, EditPatient = 1 };
    // txtInput indexes.
    enum Input { LastName = 0, PatientId, FirstName, BirthDate, AccessionNumber, BodyPart, StudyDescription };
    static constexpr int NarrowWidthTwips = 5025;
    static constexpr int WideWidthTwips = 9660;
    static const QString ApplySource;  // "FieldEditForm cmdApply"

    // mainTags: the main window's tag list, copied at load and replaced by
    // SaveTags. mainTabsLeft: the left edge (screen pixels) of the main
    // window's tabs, which the dialog sits left of when it has no placement.
    FieldEditForm(DatabaseWindowContext& context, Mode mode, QList<DicomTagRow>& mainTags, int mainTabsLeft,
                  QWidget* owner = nullptr);

    QLabel* fieldLabels[9] = {};
    QLabel* testDataLabel = nullptr;
    QLineEdit* inputs[7] = {};
    QComboBox* sexBox = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* queryButton = nullptr;
    QPushButton* tagsButton = nullptr;
    OptionalTagsEditor* tagsEditor = nullptr;

    // The day of the date hint and shortcuts; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The caption is the patient data tab's.
    void load(const QString& caption);
    void apply();
    void queryPatient();
    void toggleTagsFrame();
    void SaveTags();
    bool isWide() const { return tagsEditor->isVisible(); }

    PatientEntry entry() const;
    // A hit of the patient query goes into the names, ID, birth date and sex.
    void takeQueryHit(const PatientEntry& hit);
    const PatientIdCounter& counter() const { return counter_; }

signals:
    // The patient is applied: the main window shows the caption and the
    // X-ray button's image "xray".
    void patientApplied(const QString& caption);
    // The query button with enough typed: the main window shows the patient
    // query over this dialog, which takes its hit through takeQueryHit().
    void patientQueryRequested(station::FieldEditForm* dialog);
    // The main window's tag list was replaced; its view shows it again.
    void tagsSaved();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadCaptions();
    void applyPlacement(int mainTabsLeft);
    void prepareIdBox();
    void normaliseBirthDate();
    void fillTestData();
    void markMissing(QLineEdit* box, bool missing);
    bool applyEntries(const PatientEntry& entry);

    DatabaseWindowContext& ctx_;
    Mode mode_;
    QList<DicomTagRow>& mainTags_;
    PatientIdCounter counter_;
    bool counterLoaded_ = false;
    QString lookupId_;
    QString openingId_;
};

}  // namespace station
