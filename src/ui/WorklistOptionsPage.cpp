/*
 * Builds the Worklist options tab and moves its values between the widgets and Settings. The
 * constructor lays out the node fields, the query fields and two check boxes; fill copies Settings
 * into them and store copies them back field by field. The widget pointers are created only in the
 * constructor, so fill and store depend on it having run.
 */
#include "ui/WorklistOptionsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace station {

WorklistOptionsPage::WorklistOptionsPage(QWidget* parent) : OptionsPage("picWorklist", parent)
{
    QGroupBox* nodeFrame = frame("frmWorklistNode", "Worklist node");
    auto* nodeForm = new QFormLayout(nodeFrame);
    // The captions follow the Field enum order, so captions[i] labels node[i].
    const char* captions[FieldCount] = {"Local AE Title:", "Remote AE Title:", "Remote IP:", "Remote Port:"};
    QLabel* labels[FieldCount] = {};
    for (int i = 0; i < FieldCount; ++i) {
        // Each field is named by element from "txtWorklist" and its index; the port alone is made
        // by digitsEdit, the other three by lineEdit.
        node[i] = i == RemotePort ? digitsEdit(element("txtWorklist", i).constData(), 5)
                                  : lineEdit(element("txtWorklist", i).constData());
        labels[i] = label(element("lblWorklist", i).constData(), captions[i]);
        // setBuddy lets the label's mnemonic move focus to its field.
        labels[i]->setBuddy(node[i]);
        nodeForm->addRow(labels[i], node[i]);
    }
    // Only the two AE titles and the port get rules, each given its frame and label; the remote IP
    // address has none.
    addRule(node[LocalAeTitle], OptionFieldRule::Kind::AeTitle, {nodeFrame, labels[LocalAeTitle]});
    addRule(node[RemoteAeTitle], OptionFieldRule::Kind::AeTitle, {nodeFrame, labels[RemoteAeTitle]});
    addRule(node[RemotePort], OptionFieldRule::Kind::Port, {nodeFrame, labels[RemotePort]});

    // What the query asks for: the scheduled station's name and modality.
    QGroupBox* request = frame("frmWorklistRequest", "Scheduled for");
    stationName = lineEdit("txtWorklistStation");
    // Both query values are capped at 16 characters as typed.
    stationName->setMaxLength(16);
    modality = lineEdit("txtWorklistModality");
    modality->setMaxLength(16);
    QLabel* stationLabel = label("lblWorklistStation", "Station Name:");
    QLabel* modalityLabel = label("lblWorklistModality", "Modality:");
    stationLabel->setBuddy(stationName);
    modalityLabel->setBuddy(modality);
    auto* requestForm = new QFormLayout(request);
    requestForm->addRow(stationLabel, stationName);
    requestForm->addRow(modalityLabel, modality);

    localAppointments = checkBox("chkLocalGDT", "Show local imported appointments (GDT) in worklist");
    writeLog = checkBox("chkWorklistLog", "Save worklist log to file");

    auto* page = new QVBoxLayout(this);
    page->addWidget(nodeFrame);
    page->addWidget(request);
    page->addWidget(localAppointments);
    page->addWidget(writeLog);
    page->addStretch(1);
}

// Text fields are copied as stored, including the port, which Settings keeps as text.
void WorklistOptionsPage::fill(const Settings& s)
{
    node[LocalAeTitle]->setText(s.WorklistLocalAET);
    node[RemoteAeTitle]->setText(s.WorklistRemoteAET);
    node[RemoteAddress]->setText(s.WorklistRemoteIP);
    node[RemotePort]->setText(s.WorklistRemotePort);
    stationName->setText(s.WorklistStation);
    modality->setText(s.WorklistModality);
    setChecked(localAppointments, s.ImportLocalGDT);
    setChecked(writeLog, s.WorklistDebug);
}

// The port goes back as text, unparsed, just as fill read it, and the check boxes go back through
// flag.
void WorklistOptionsPage::store(Settings& s) const
{
    s.WorklistLocalAET = node[LocalAeTitle]->text();
    s.WorklistRemoteAET = node[RemoteAeTitle]->text();
    s.WorklistRemoteIP = node[RemoteAddress]->text();
    s.WorklistRemotePort = node[RemotePort]->text();
    s.WorklistStation = stationName->text();
    s.WorklistModality = modality->text();
    s.ImportLocalGDT = flag(localAppointments);
    s.WorklistDebug = flag(writeLog);
}

}  // namespace station
