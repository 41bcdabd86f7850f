/*
 * Builds the "Picture2" options page: image clean-up settings and settings for new images,
 * including institution and modality. fill and store copy the Settings fields in each direction,
 * except the modality. The modality is not written back by store; a user's pick is reported
 * through the modalityPicked signal instead. Two check boxes are always checked and disabled.
 */
#include "ui/ImageOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace station {

// The order of this list gives the index that modalityPicked reports, for example DX is 1.
const QStringList ImageOptionsPage::Modalities = {QStringLiteral("CR"), QStringLiteral("DX"), QStringLiteral("SC")};

ImageOptionsPage::ImageOptionsPage(QWidget* parent) : OptionsPage("Picture2", parent)
{
    QGroupBox* cleanUp = frame("frmCleanUp", "Clean-up");
    // Entries "1" to "6", the number of weeks kept.
    deleteAfterWeeks = comboBox("cmbMonth", {"1", "2", "3", "4", "5", "6"});
    autoDelete = checkBox("chkAutoDelete", "Delete old images automatically");
    requestDelete = checkBox("chkRequestDelete", "Request confirm from user before auto delete images");
    deletePatients =
        checkBox("chkDeletePatient", "Delete Patient Information from database, if no more images available");
    auto* age = new QHBoxLayout;
    age->addWidget(label("lblDeleteOlder", "Delete Images older than"));
    age->addWidget(deleteAfterWeeks);
    age->addWidget(label("lblWeeks", "weeks"));
    age->addStretch(1);
    auto* cleanUpLayout = new QVBoxLayout(cleanUp);
    cleanUpLayout->addLayout(age);
    for (QWidget* w : {autoDelete, requestDelete, deletePatients})
        cleanUpLayout->addWidget(w);

    QGroupBox* images = frame("frmNewImages", "New images");
    autoCheckSend = checkBox("chkAutoCheck", "Automatically check original images for sending");
    uniquePatientId = checkBox("chkUniqueID", "Auto Patient ID");
    externalEnhancement = checkBox("chkImgEdge", "Run image enhancement as external process");
    // Shown as the station works; neither is a setting.
    oneStudyMode = checkBox("chkOneStudyMode", "Allow one study only on display");
    orientationPermanent = checkBox("chkOrientationPermanent", "Flip- / Rotatestate permanent on transfer");
    for (QCheckBox* fixed : {oneStudyMode, orientationPermanent}) {
        fixed->setChecked(true);
        fixed->setEnabled(false);
    }
    institution = lineEdit("txtInstitution");
    modality = comboBox("cboModality", Modalities);
    auto* form = new QFormLayout;
    QLabel* institutionLabel = label("lblInstitution", "Institution Name:");
    QLabel* modalityLabel = label("lblImageModality", "Image Modality:");
    institutionLabel->setBuddy(institution);
    modalityLabel->setBuddy(modality);
    form->addRow(institutionLabel, institution);
    form->addRow(modalityLabel, modality);
    auto* imagesLayout = new QVBoxLayout(images);
    imagesLayout->addLayout(form);
    for (QWidget* w : {autoCheckSend, uniquePatientId, externalEnhancement, oneStudyMode, orientationPermanent})
        imagesLayout->addWidget(w);

    auto* page = new QVBoxLayout(this);
    page->addWidget(cleanUp);
    page->addWidget(images);
    page->addStretch(1);

    // The filling_ flag suppresses the signal while fill selects the modality, so only a user's
    // choice emits modalityPicked; index -1 (no selection) is ignored.
    connect(modality, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            emit modalityPicked(index, modality->itemText(index));
    });
}

void ImageOptionsPage::fill(const Settings& s)
{
    // A StudyDelete of 3 selects index 2 ("3"); a value outside 1 to 6 leaves no selection.
    deleteAfterWeeks->setCurrentIndex(s.StudyDelete >= 1 && s.StudyDelete <= 6 ? s.StudyDelete - 1 : -1);
    setChecked(autoDelete, s.AutoDelete);
    setChecked(requestDelete, s.RequestAutoDelete);
    setChecked(deletePatients, s.DontKeepPatient);
    setChecked(autoCheckSend, s.AutoCheckSend);
    setChecked(uniquePatientId, s.UniquePatientID);
    setChecked(externalEnhancement, s.ExEdge);
    institution->setText(s.Institution);
    // The list shows the modality new images get now, not an index that may
    // point elsewhere since the last start.
    filling_ = true;
    // selectText chooses the entry by its text, so the list follows the modality saved in
    // Settings.
    selectText(modality, s.ImageModality);
    filling_ = false;
}

void ImageOptionsPage::store(Settings& s) const
{
    // The number is read from the entry text, not the index: "4" gives 4, and no selection gives
    // the default 1.
    const QString weeks = deleteAfterWeeks->currentText();
    s.StudyDelete = weeks.isEmpty() ? 1 : qint16(weeks.toInt());
    s.AutoDelete = flag(autoDelete);
    s.RequestAutoDelete = flag(requestDelete);
    s.DontKeepPatient = flag(deletePatients);
    s.AutoCheckSend = flag(autoCheckSend);
    s.UniquePatientID = flag(uniquePatientId);
    s.ExEdge = flag(externalEnhancement);
    s.Institution = institution->text();
}

}  // namespace station
