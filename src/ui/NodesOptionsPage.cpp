/*
 * Edits the DICOM network settings: the local AE title, three archive nodes in a grid, and the
 * storage service that receives images. The constructor builds the fields with the OptionsPage
 * helpers and registers a rule for each checked field, naming it by the captions around it. fill
 * copies Settings into the fields when the dialog opens, and store copies them back on OK; the
 * dialog checks the rules before store runs.
 */
#include "ui/NodesOptionsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace station {

NodesOptionsPage::NodesOptionsPage(QWidget* parent) : OptionsPage("picDicomNodes", parent)
{
    localAeTitle = lineEdit("txtLocalAET");
    QLabel* localLabel = label("lblLocalAET", "Local AE Title:");
    localLabel->setBuddy(localAeTitle);
    auto* local = new QFormLayout;
    local->addRow(localLabel, localAeTitle);
    // A refusal names this field by its label alone, "Local AE Title".
    addRule(localAeTitle, OptionFieldRule::Kind::AeTitle, {localLabel});

    QGroupBox* nodes = frame("frmNodes", "Archive nodes");
    auto* grid = new QGridLayout(nodes);
    QLabel* aetHeader = label("lblNodeAET", "AE Title");
    QLabel* addressHeader = label("lblNodeIP", "IP Address");
    QLabel* portHeader = label("lblNodePort", "Port");
    grid->addWidget(aetHeader, 0, 1);
    grid->addWidget(addressHeader, 0, 2);
    grid->addWidget(portHeader, 0, 3);
    // Row 0 holds the column headers, so node n sits in grid row n + 1.
    for (int n = 0; n < NodeCount; ++n) {
        const QByteArray caption = "Node " + QByteArray::number(n + 1);
        QLabel* row = label(element("lblNode", n).constData(), caption.constData());
        nodeAeTitle[n] = lineEdit(element("txtRemoteAET", n).constData());
        nodeAddress[n] = lineEdit(element("txtRemoteIP", n).constData());
        nodePort[n] = digitsEdit(element("txtRemotePort", n).constData(), 5);
        grid->addWidget(row, n + 1, 0);
        grid->addWidget(nodeAeTitle[n], n + 1, 1);
        grid->addWidget(nodeAddress[n], n + 1, 2);
        grid->addWidget(nodePort[n], n + 1, 3);
        // Name parts run frame, row, column, e.g. "Archive nodes › Node 2 › Port" for the second
        // node's port; the address fields have no rule.
        addRule(nodeAeTitle[n], OptionFieldRule::Kind::AeTitle, {nodes, row, aetHeader});
        addRule(nodePort[n], OptionFieldRule::Kind::Port, {nodes, row, portHeader});
    }
    // Width shares 2:3:1 for AE title, address and port; the column of node labels does not
    // stretch.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 1);

    QGroupBox* receive = frame("frmReceive", "Receive");
    receiveAtStart = checkBox("chkAutoListen", "Receive images (storage service)");
    receivingPort = digitsEdit("txtRcvPort", 5);
    QLabel* portLabel = label("lblRcvPort", "Receiving port:");
    portLabel->setBuddy(receivingPort);
    auto* receiveForm = new QFormLayout;
    receiveForm->addRow(portLabel, receivingPort);
    auto* receiveLayout = new QVBoxLayout(receive);
    receiveLayout->addWidget(receiveAtStart);
    receiveLayout->addLayout(receiveForm);
    receiveLayout->addWidget(label("lblInfo", "Received images will be immediately displayed!"));
    addRule(receivingPort, OptionFieldRule::Kind::Port, {receive, portLabel});

    auto* page = new QVBoxLayout(this);
    page->addLayout(local);
    page->addWidget(nodes);
    page->addWidget(receive);
    page->addStretch(1);
}

void NodesOptionsPage::fill(const Settings& s)
{
    localAeTitle->setText(s.LocalAET);
    // Row n points at node n + 1's three Settings strings in the order of the field arrays; node
    // ports are kept as text, unlike the numeric receiving port.
    const QString* nodes[NodeCount][3] = {{&s.Remote1_AET, &s.Remote1_IP, &s.Remote1_Port},
                                          {&s.Remote2_AET, &s.Remote2_IP, &s.Remote2_Port},
                                          {&s.Remote3_AET, &s.Remote3_IP, &s.Remote3_Port}};
    for (int n = 0; n < NodeCount; ++n) {
        nodeAeTitle[n]->setText(*nodes[n][0]);
        nodeAddress[n]->setText(*nodes[n][1]);
        nodePort[n]->setText(*nodes[n][2]);
    }
    setChecked(receiveAtStart, s.AutoListen);
    receivingPort->setText(QString::number(s.ReceivingPort));
}

void NodesOptionsPage::store(Settings& s) const
{
    s.LocalAET = localAeTitle->text();
    QString* nodes[NodeCount][3] = {{&s.Remote1_AET, &s.Remote1_IP, &s.Remote1_Port},
                                    {&s.Remote2_AET, &s.Remote2_IP, &s.Remote2_Port},
                                    {&s.Remote3_AET, &s.Remote3_IP, &s.Remote3_Port}};
    for (int n = 0; n < NodeCount; ++n) {
        *nodes[n][0] = nodeAeTitle[n]->text();
        *nodes[n][1] = nodeAddress[n]->text();
        *nodes[n][2] = nodePort[n]->text();
    }
    s.AutoListen = flag(receiveAtStart);
    // An empty field keeps the port the service has.
    bool ok = false;
    // toInt fails on empty or non-numeric text. The dialog refuses an edited non-numeric port
    // before store, so a failed parse here keeps the previous port.
    const int port = receivingPort->text().toInt(&ok);
    if (ok)
        s.ReceivingPort = port;
}

}  // namespace station
