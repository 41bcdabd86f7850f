/*
 * Builds the administrator tab in code and maps it to Settings in both directions. fill copies
 * settings into the widgets, and store writes them back, passing the folder through folderSetting.
 * The four tab-lock check boxes are held in one array. The constructor, fill and store all use the
 * same index order for it, so a box and its settings switch must share a position in every list.
 * The folder button opens a picker that starts at the nearest existing folder.
 */
#include "ui/AdminOptionsPage.h"

#include "ui/FolderPicker.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace station {

AdminOptionsPage::AdminOptionsPage(QWidget* parent) : OptionsPage("picAdmin", parent)
{
    QGroupBox* storeFrame = frame("frmImageStorage", "Image storage");
    imageStorageFolder = lineEdit("txtImageStorageDir");
    pickImageStorageFolder = button("cmdSelectImageStorageDir", "...");
    QLabel* folderLabel = label("lblImageStorageDir", "Image storage folder:");
    folderLabel->setBuddy(imageStorageFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(imageStorageFolder, 1);
    folderRow->addWidget(pickImageStorageFolder);
    auto* storeLayout = new QVBoxLayout(storeFrame);
    storeLayout->addLayout(folderRow);
    // A study half in one folder and half in the other would lose the edits
    // of the image on screen; the new folder is taken at the next start.
    storeLayout->addWidget(
        label("lblStorageRestartInfo", "(A new image storage folder is used after a program restart.)"));
    addRule(imageStorageFolder, OptionFieldRule::Kind::Folder, {storeFrame, folderLabel});

    QGroupBox* locks = frame("frmTabLocks", "Tabs everybody may change");
    // Index i of this table pairs with index i of the switch lists in fill and store. For example,
    // chkEnableVarian at 0 goes with T1bUc.
    const struct {
        const char* name;
        const char* caption;
    } lockBoxes[LockCount] = {{"chkEnableVarian", "Enable Varian Options Tab"},
                              {"chkEnableDicom", "Enable DICOM Nodes Tab"},
                              {"chkEnableWorklist", "Enable Worklist Tab"},
                              {"chkEnablePrinter", "Enable Printer Tab"}};
    auto* lockLayout = new QVBoxLayout(locks);
    for (int i = 0; i < LockCount; ++i) {
        tabForEverybody[i] = checkBox(lockBoxes[i].name, lockBoxes[i].caption);
        lockLayout->addWidget(tabForEverybody[i]);
    }

    QGroupBox* service = frame("frmService", "Service");
    modalityLut = checkBox("chkModalityLUT", "Enable Modality LUT (non-initial filtered images only)");
    debugLog = checkBox("chkDebugLog", "Write debug log (Logs/Debug.log)");
    auto* serviceLayout = new QVBoxLayout(service);
    serviceLayout->addWidget(modalityLut);
    serviceLayout->addWidget(debugLog);

    auto* page = new QVBoxLayout(this);
    page->addWidget(storeFrame);
    page->addWidget(locks);
    page->addWidget(service);
    page->addStretch(1);

    connect(pickImageStorageFolder, &QPushButton::clicked, this, &AdminOptionsPage::pickFolder);
}

void AdminOptionsPage::pickFolder()
{
    // The picker opens at the folder shown, or the nearest one above it that exists.
    QString start = QString(imageStorageFolder->text()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Each step climbs one level, so "C:/Images/New" with New missing becomes "C:/Images". The
    // loop stops at an empty string, at an existing folder, or where absolutePath no longer
    // changes, which ends it at a root that does not exist.
    while (!start.isEmpty() && !QFileInfo(start).isDir() && QFileInfo(start).absolutePath() != start)
        start = QFileInfo(start).absolutePath();
    const QString chosen = FolderPicker::BrowseForFolder(QStringLiteral("Select Path ..."), window(), start);
    // An empty result means the picker was cancelled, so the shown path stays.
    if (!chosen.isEmpty())
        imageStorageFolder->setText(chosen);
}

QString AdminOptionsPage::folderSetting(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Examples: "C:\Images" gives "C:/Images/", and "C:/Images/" comes back unchanged. An empty
    // field is stored as "/".
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

void AdminOptionsPage::fill(const Settings& s)
{
    // An empty ImageStorageDir falls back to ImageStore, so the tab shows the folder currently in
    // use.
    imageStorageFolder->setText(s.ImageStorageDir.isEmpty() ? s.ImageStore : s.ImageStorageDir);
    // The order is the same as lockBoxes and the pointer list in store.
    const qint16 switches[LockCount] = {s.T1bUc, s.T2bCu, s.T3CbU, s.T4rs4};
    for (int i = 0; i < LockCount; ++i)
        setChecked(tabForEverybody[i], switches[i]);
    setChecked(modalityLut, s.Xmlt1);
    setChecked(debugLog, s.Debug);
}

void AdminOptionsPage::store(Settings& s) const
{
    // store always writes ImageStorageDir, even when fill showed the ImageStore fallback.
    s.ImageStorageDir = folderSetting(imageStorageFolder->text());
    qint16* switches[LockCount] = {&s.T1bUc, &s.T2bCu, &s.T3CbU, &s.T4rs4};
    for (int i = 0; i < LockCount; ++i)
        *switches[i] = flag(tabForEverybody[i]);
    s.Xmlt1 = flag(modalityLut);
    s.Debug = flag(debugLog);
}

}  // namespace station
