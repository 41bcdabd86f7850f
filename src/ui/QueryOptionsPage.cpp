/*
 * Builds the DICOM Query options tab and copies its values between the widgets and Settings. The
 * tab has a query-node frame with two check boxes and four node fields, a database-server field,
 * and a patient-query frame. fill copies settings in and store copies them back. Both the
 * constructor and fill end with enableFields, so the enabled states always match the check boxes.
 * The AE-title and port fields get validation rules through addRule, each tied to its frame and
 * label.
 */
#include "ui/QueryOptionsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace station {

QueryOptionsPage::QueryOptionsPage(QWidget* parent) : OptionsPage("picDicomQuery", parent)
{
    QGroupBox* queryFrame = frame("frmQueryNode", "Query node");
    activateQuery = checkBox("chkDcmQuery", "Activate DICOM Query");
    useArchiveNode = checkBox("chkUseServer", "Use DICOM Server Settings");
    auto* queryLayout = new QVBoxLayout(queryFrame);
    queryLayout->addWidget(activateQuery);
    queryLayout->addWidget(useArchiveNode);
    auto* queryForm = new QFormLayout;
    queryLayout->addLayout(queryForm);
    // The captions are indexed by Field, so captions[i] belongs to node[i]. Each field's object
    // name is built by element from its prefix and the index i.
    const char* captions[FieldCount] = {"Local AE Title:", "Remote IP:", "Remote AE Title:", "Remote Port:"};
    QLabel* labels[FieldCount] = {};
    for (int i = 0; i < FieldCount; ++i) {
        // RemotePort is the only node field built with digitsEdit; the other three use lineEdit.
        node[i] = i == RemotePort ? digitsEdit(element("txtQuery", i).constData(), 5)
                                  : lineEdit(element("txtQuery", i).constData());
        labels[i] = label(element("lblQuery", i).constData(), captions[i]);
        labels[i]->setBuddy(node[i]);
        queryForm->addRow(labels[i], node[i]);
    }
    // RemoteAddress gets no rule here, unlike the two AE titles and the port.
    addRule(node[LocalAeTitle], OptionFieldRule::Kind::AeTitle, {queryFrame, labels[LocalAeTitle]});
    addRule(node[RemoteAeTitle], OptionFieldRule::Kind::AeTitle, {queryFrame, labels[RemoteAeTitle]});
    addRule(node[RemotePort], OptionFieldRule::Kind::Port, {queryFrame, labels[RemotePort]});

    // The server field sits in no frame; its own form layout is placed on the page between the two
    // frames.
    databaseServer = lineEdit("txtDBServer");
    QLabel* serverLabel = label("lblDBServer", "Database server:");
    serverLabel->setBuddy(databaseServer);
    auto* serverForm = new QFormLayout;
    serverForm->addRow(serverLabel, databaseServer);

    QGroupBox* patientFrame = frame("frmPatientQuery", "Patient query");
    patientQueryAeTitle = lineEdit("txtQuAET");
    patientQueryAddress = lineEdit("txtQuIP");
    patientQueryPort = digitsEdit("txtQuPort", 5);
    QLabel* aetLabel = label("lblQuAET", "AE Title:");
    QLabel* addressLabel = label("lblQuIP", "IP Address:");
    QLabel* portLabel = label("lblQuPort", "Port:");
    aetLabel->setBuddy(patientQueryAeTitle);
    addressLabel->setBuddy(patientQueryAddress);
    portLabel->setBuddy(patientQueryPort);
    auto* patientForm = new QFormLayout(patientFrame);
    patientForm->addRow(aetLabel, patientQueryAeTitle);
    patientForm->addRow(addressLabel, patientQueryAddress);
    patientForm->addRow(portLabel, patientQueryPort);
    addRule(patientQueryAeTitle, OptionFieldRule::Kind::AeTitle, {patientFrame, aetLabel});
    addRule(patientQueryPort, OptionFieldRule::Kind::Port, {patientFrame, portLabel});

    auto* page = new QVBoxLayout(this);
    page->addWidget(queryFrame);
    page->addLayout(serverForm);
    page->addWidget(patientFrame);
    page->addStretch(1);

    connect(activateQuery, &QCheckBox::toggled, this, &QueryOptionsPage::enableFields);
    connect(useArchiveNode, &QCheckBox::toggled, this, &QueryOptionsPage::enableFields);
    enableFields();
}

void QueryOptionsPage::enableFields()
{
    // Query off disables the archive check box and all four node fields, and enables the server
    // field. Query on with useArchiveNode ticked keeps the node fields disabled, because store
    // then takes node 1's values. Query on alone enables the node fields and disables the server
    // field.
    const bool query = activateQuery->isChecked();
    useArchiveNode->setEnabled(query);
    for (QLineEdit* field : node)
        field->setEnabled(query && !useArchiveNode->isChecked());
    databaseServer->setEnabled(!query);
}

void QueryOptionsPage::fill(const Settings& s)
{
    setChecked(activateQuery, s.DicomQuery);
    setChecked(useArchiveNode, s.ServerSettings);
    node[LocalAeTitle]->setText(s.QueryLocalAET);
    node[RemoteAddress]->setText(s.QueryRemoteIP);
    node[RemoteAeTitle]->setText(s.QueryRemoteAET);
    node[RemotePort]->setText(s.QueryRemotePort);
    databaseServer->setText(s.DBServer);
    patientQueryAeTitle->setText(s.PatientQueryAET);
    patientQueryAddress->setText(s.PatientQueryIP);
    patientQueryPort->setText(s.PatientQueryPort);
    // Setting the check boxes calls enableFields through toggled only when their state changes, so
    // it is called once more here to cover unchanged boxes.
    enableFields();
}

void QueryOptionsPage::store(Settings& s) const
{
    s.DicomQuery = flag(activateQuery);
    s.ServerSettings = flag(useArchiveNode);
    // When useArchiveNode is ticked, the typed node fields are ignored and the query copies
    // LocalAET and the Remote1 values already held in s.
    if (useArchiveNode->isChecked()) {
        s.QueryLocalAET = s.LocalAET;
        s.QueryRemoteIP = s.Remote1_IP;
        s.QueryRemoteAET = s.Remote1_AET;
        s.QueryRemotePort = s.Remote1_Port;
    } else {
        s.QueryLocalAET = node[LocalAeTitle]->text();
        s.QueryRemoteIP = node[RemoteAddress]->text();
        s.QueryRemoteAET = node[RemoteAeTitle]->text();
        s.QueryRemotePort = node[RemotePort]->text();
    }
    // These four are always stored as typed, even while their fields are disabled.
    s.DBServer = databaseServer->text();
    s.PatientQueryAET = patientQueryAeTitle->text();
    s.PatientQueryIP = patientQueryAddress->text();
    s.PatientQueryPort = patientQueryPort->text();
}

}  // namespace station
