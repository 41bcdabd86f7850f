/*
 * Lets the user pick the scanner that the ScannerSource will use. The constructor builds the list,
 * status line and buttons and wires them to the source. Showing the form starts a device search,
 * whose results or failure arrive later through the source's signals and are taken only while
 * searching_ is set. OK or a double-click stores the highlighted device's name in the source and
 * accepts.
 */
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
    sourcesLabel = new QLabel(QStringLiteral("Scanner for the X-ray command:"), this);
    sourcesLabel->setObjectName(QStringLiteral("lblSources"));
    sourceList = new QListWidget(this);
    sourceList->setObjectName(QStringLiteral("lstSources"));
    sourceList->setMinimumSize(420, 160);
    sourcesLabel->setBuddy(sourceList);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("lblStatus"));
    statusLabel->setWordWrap(true);
    searchAgainButton = new QPushButton(QStringLiteral("Search again"), this);
    searchAgainButton->setObjectName(QStringLiteral("cmdSearchAgain"));
    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLabel, 1);
    statusRow->addWidget(searchAgainButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourcesLabel);
    layout->addWidget(sourceList, 1);
    layout->addLayout(statusRow);
    layout->addWidget(buttons);

    connect(okButton, &QPushButton::clicked, this, &SourceSelectForm::takeChosenScanner);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(searchAgainButton, &QPushButton::clicked, this, &SourceSelectForm::search);
    connect(sourceList, &QListWidget::itemDoubleClicked, this, &SourceSelectForm::takeChosenScanner);
    // OK stays disabled while no row is current, which includes the empty list after clear() at
    // the start of a search.
    connect(sourceList, &QListWidget::currentRowChanged, this, [this](int row) { okButton->setEnabled(row >= 0); });
    connect(&scanner_, &ScannerSource::devicesListed, this, &SourceSelectForm::showDevices);
    connect(&scanner_, &ScannerSource::failed, this, &SourceSelectForm::showFailure);
    okButton->setEnabled(false);
    loadCaptions(texts, logger);
}

void SourceSelectForm::loadCaptions(LanguageTexts& texts, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("SourceSelectForm Form_Load"));
    LanguageTexts::Batch batch(texts);
    // Each look-up runs in its own guard step, so a failing or empty text keeps the built-in
    // caption and the remaining captions are still tried; the batch holds the language connection
    // for the whole run.
    auto caption = [&](const QString& key, const std::function<void(const QString&)>& set) {
        guard.step([&] {
            if (const QString text = texts.ComponentText(key); !text.isEmpty())
                set(text);
        });
    };
    caption(objectName(), [this](const QString& t) { setWindowTitle(t); });
    for (QWidget* w : std::initializer_list<QWidget*>{sourcesLabel, searchAgainButton, okButton, cancelButton}) {
        caption(w->objectName(), [w](const QString& t) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(t);
            else if (auto* button = qobject_cast<QPushButton*>(w))
                button->setText(t);
        });
    }
    // These three status texts are stored rather than shown, because search() and the result
    // handlers put them on the status line later.
    caption(QStringLiteral("SourceSelectForm.Searching"), [this](const QString& t) { searchingText_ = t; });
    caption(QStringLiteral("SourceSelectForm.NoScanner"), [this](const QString& t) { noScannerText_ = t; });
    caption(QStringLiteral("SourceSelectForm.Busy"), [this](const QString& t) { busyText_ = t; });
}

void SourceSelectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Searching only when the list is empty and no search is running keeps an earlier result when
    // the form is shown again, and avoids a second request while one is pending.
    if (sourceList->count() == 0 && !searching_)
        search();
}

bool SourceSelectForm::search()
{
    // When the source refuses, the list and searching_ are left as they were and only the busy
    // text is shown.
    if (!scanner_.listDevices()) {
        statusLabel->setText(busyText_);
        return false;
    }
    searching_ = true;
    sourceList->clear();
    searchAgainButton->setEnabled(false);
    statusLabel->setText(searchingText_);
    return true;
}

void SourceSelectForm::showDevices(const QList<ScannerDevice>& devices)
{
    // Results that arrive while this form has no search of its own running are ignored.
    if (!searching_)
        return;
    searching_ = false;
    searchAgainButton->setEnabled(true);
    statusLabel->setText(devices.isEmpty() ? noScannerText_ : QString());
    const QString chosen = scanner_.chosenDevice();
    for (const ScannerDevice& device : devices) {
        auto* item = new QListWidgetItem(device.label(), sourceList);
        // The device name goes into the item's data and tooltip while the visible text is its
        // label; the name is what gets stored.
        item->setData(Qt::UserRole, device.name);
        item->setToolTip(device.name);
        // The device chosen earlier becomes current; if it is missing, the first row is taken
        // below, so OK is enabled whenever any device was found.
        if (device.name == chosen)
            sourceList->setCurrentItem(item);
    }
    if (!sourceList->currentItem() && sourceList->count() > 0)
        sourceList->setCurrentRow(0);
    sourceList->setFocus();
}

void SourceSelectForm::showFailure(int number, const QString& description)
{
    if (!searching_)
        return;
    searching_ = false;
    searchAgainButton->setEnabled(true);
    statusLabel->setText(QStringLiteral("Error #%1: %2").arg(number).arg(description));
}

void SourceSelectForm::takeChosenScanner()
{
    const QListWidgetItem* item = sourceList->currentItem();
    // Without a current item nothing is stored and the form stays open.
    if (!item)
        return;
    scanner_.setChosenDevice(item->data(Qt::UserRole).toString());
    accept();
}

}  // namespace station
