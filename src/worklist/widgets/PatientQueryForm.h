#pragma once

#include "worklist/PatientQuery.h"

#include <QDialog>
#include <QList>

class QLabel;
class QTreeWidget;

namespace station {

class LanguageTexts;
class Logger;

// The patient query window: the patients the query partner knows for what
// the user typed into the patient data dialog. A double-click (or Enter) on a
// hit hands it to the dialog through hitTaken() and closes the window. The
// partner is asked on a thread of its own; closing the window gives the
// query up. A partner that does not answer leaves the list empty with the
// reason under it.
//
// The patient data dialog's query button:
//   PatientQuery query(PatientQuery::partnerFrom(settings), timeouts);
//   PatientQueryForm form(query, texts, logger, this);
//   connect(&form, &PatientQueryForm::hitTaken, this, ...);   // fill the first five fields
//   form.QueryPatient(lastName, patientId, firstName, birthDate);
//   form.exec();
class PatientQueryForm : public QDialog {
    Q_OBJECT
public:
    PatientQueryForm(PatientQuery& query, LanguageTexts& texts, const Logger& logger, QWidget* parent = nullptr);
    ~PatientQueryForm() override;

    void QueryPatient(const QString& lastName, const QString& patientId, const QString& firstName,
                      const QString& birthDate);

signals:
    void hitTaken(const station::PatientQueryHit& hit);
    // The query has ended, with hits or without; tests and the screenshot wait for it.
    void queryEnded();

protected:
    void done(int result) override;

private:
    void showHits(const QList<PatientQueryHit>& hits);
    void showFailure(const QString& description);
    void takeSelectedHit();

    PatientQuery& query_;
    QTreeWidget* list_ = nullptr;  // "lvQuery"
    QLabel* status_ = nullptr;     // why the list stays empty
    QList<PatientQueryHit> hits_;
};

}  // namespace station
