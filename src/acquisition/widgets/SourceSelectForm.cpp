#include "acquisition/widgets/SourceSelectForm.h"

#include "core/ErrorGuard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace station {

SourceSelectForm::SourceSelectForm(ScannerSource& scanner, LanguageTexts& texts, const Logger& logger, QWidget* parent)
    : QDialog(parent), scanner_(scanner)
{
    setObjectName(QStringLiteral("SourceSelectForm"));
    setWindowTitle(QStringLiteral("Select Scanner"));
    setModal(true);
    lblSources = new QLabel(QStringLiteral("Scanner for the X-ray command:"), this);
    lblSources->setObjectName(QStringLiteral("lblSources"));
    lstSources = new QListWidget(this);
    lstSources->setObjectName(QStringLiteral("lstSources"));
    lstSources->setMinimumSize(420, 160);
    lblSources->setBuddy(lstSources);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    cmdSearchAgain = new QPushButton(QStringLiteral("Search again"), this);
    cmdSearchAgain->setObjectName(QStringLiteral("cmdSearchAgain"));
    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(lblStatus, 1);
    statusRow->addWidget(cmdSearchAgain);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSources);
    layout->addWidget(lstSources, 1);
    layout->addLayout(statusRow);
    layout->addWidget(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &SourceSelectForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSearchAgain, &QPushButton::clicked, this, &SourceSelectForm::search);
    connect(lstSources, &QListWidget::itemDoubleClicked, this, &SourceSelectForm::cmdOK_Click);
    connect(lstSources, &QListWidget::currentRowChanged, this, [this](int row) { cmdOK->setEnabled(row >= 0); });
    connect(&scanner_, &ScannerSource::devicesListed, this, &SourceSelectForm::showDevices);
    connect(&scanner_, &ScannerSource::failed, this, &SourceSelectForm::showFailure);
    cmdOK->setEnabled(false);
    Form_Load(texts, logger);
}

void SourceSelectForm::Form_Load(LanguageTexts& texts, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("SourceSelectForm Form_Load"));
    LanguageTexts::Batch batch(texts);
    auto caption = [&](const QString& key, const std::function<void(const QString&)>& set) {
        guard.step([&] {
            if (const QString text = texts.ComponentText(key); !text.isEmpty())
                set(text);
        });
    };
    caption(objectName(), [this](const QString& t) { setWindowTitle(t); });
    for (QWidget* w : std::initializer_list<QWidget*>{lblSources, cmdSearchAgain, cmdOK, cmdCancel}) {
        caption(w->objectName(), [w](const QString& t) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(t);
            else if (auto* button = qobject_cast<QPushButton*>(w))
                button->setText(t);
        });
    }
    caption(QStringLiteral("SourceSelectForm.Searching"), [this](const QString& t) { searchingText_ = t; });
    caption(QStringLiteral("SourceSelectForm.NoScanner"), [this](const QString& t) { noScannerText_ = t; });
    caption(QStringLiteral("SourceSelectForm.Busy"), [this](const QString& t) { busyText_ = t; });
}

void SourceSelectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (lstSources->count() == 0 && !searching_)
        search();
}

bool SourceSelectForm::search()
{
    if (!scanner_.listDevices()) {
        lblStatus->setText(busyText_);
        return false;
    }
    searching_ = true;
    lstSources->clear();
    cmdSearchAgain->setEnabled(false);
    lblStatus->setText(searchingText_);
    return true;
}

void SourceSelectForm::showDevices(const QList<ScannerDevice>& devices)
{
    if (!searching_)
        return;
    searching_ = false;
    cmdSearchAgain->setEnabled(true);
    lblStatus->setText(devices.isEmpty() ? noScannerText_ : QString());
    const QString chosen = scanner_.chosenDevice();
    for (const ScannerDevice& device : devices) {
        auto* item = new QListWidgetItem(device.label(), lstSources);
        item->setData(Qt::UserRole, device.name);
        item->setToolTip(device.name);
        if (device.name == chosen)
            lstSources->setCurrentItem(item);
    }
    if (!lstSources->currentItem() && lstSources->count() > 0)
        lstSources->setCurrentRow(0);
    lstSources->setFocus();
}

void SourceSelectForm::showFailure(int number, const QString& description)
{
    if (!searching_)
        return;
    searching_ = false;
    cmdSearchAgain->setEnabled(true);
    lblStatus->setText(QStringLiteral("Error #%1: %2").arg(number).arg(description));
}

void SourceSelectForm::cmdOK_Click()
{
    const QListWidgetItem* item = lstSources->currentItem();
    if (!item)
        return;
    scanner_.setChosenDevice(item->data(Qt::UserRole).toString());
    accept();
}

}  // namespace station
