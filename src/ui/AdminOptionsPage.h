#pragma once

#include "ui/OptionsPage.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace station {

// Tab "Admin" (panel picAdmin), shown only after the administrator password:
// the image store, which tabs everybody may change, and service switches.
class AdminOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    // The lock switches in tab order: Scanner, DICOM Nodes, Worklist, Print.
    static constexpr int LockCount = 4;

    explicit AdminOptionsPage(QWidget* parent = nullptr);

    void fill(const Settings& settings) override;
    // ImageStorageDir with "/" for "\" and a "/" at its end.
    void store(Settings& settings) const override;

    QLineEdit* imageStorageFolder = nullptr;      // txtImageStorageDir
    QPushButton* pickImageStorageFolder = nullptr;  // cmdSelectImageStorageDir
    // chkEnableVarian, chkEnableDicom, chkEnableWorklist, chkEnablePrinter
    std::array<QCheckBox*, LockCount> tabForEverybody{};
    QCheckBox* modalityLut = nullptr;  // chkModalityLUT
    QCheckBox* debugLog = nullptr;     // chkDebugLog

    // cmdSelectImageStorageDir: the folder picker; a cancelled pick keeps the text.
    void pickFolder();

    static QString folderSetting(QString text);
};

}  // namespace station
