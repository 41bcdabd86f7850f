#pragma once

#include "ui/OptionsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace station {

// Tab "Image": clean-up, new images and the modality they carry.
class ImageOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    // The modalities new images can carry. Each one goes with the SOP class
    // its code selects (Settings::sopClassFor), so that images stay valid.
    static const QStringList Modalities;

    explicit ImageOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    void store(Settings& settings) const override;

    QComboBox* deleteAfterWeeks = nullptr;  // cmbMonth
    QCheckBox* autoDelete = nullptr;
    QCheckBox* requestDelete = nullptr;
    QCheckBox* deletePatients = nullptr;
    QCheckBox* autoCheckSend = nullptr;
    QCheckBox* uniquePatientId = nullptr;
    QCheckBox* externalEnhancement = nullptr;
    QLineEdit* institution = nullptr;
    QComboBox* modality = nullptr;  // cboModality
    QCheckBox* oneStudyMode = nullptr;
    QCheckBox* orientationPermanent = nullptr;

signals:
    // The user picked an entry of the modality list (not the filling).
    void modalityPicked(int index, const QString& modality);

private:
    bool filling_ = false;
};

}  // namespace station
