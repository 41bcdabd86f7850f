#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/SettingsStore.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "output/FilmImage.h"
#include "output/PrintJob.h"
#include "output/PrinterStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace station {

// The print dialog: the film of the image shown in the viewer, previewed
// with its labels, printed on one of the configured DICOM printers. Printing
// runs on a thread of its own with the network timeouts; the dialog stays
// open, repaints meanwhile and takes no second Print or Close until the
// printer has answered or the time is up. A failure shows "#n: text" and is
// logged under "PrintDialogForm cmdPrint_Click".
class PrintDialogForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* PrintSource = "PrintDialogForm cmdPrint_Click";

    PrintDialogForm(LanguageTexts& texts, const MessageCache& messages, const Logger& logger, const Settings& settings,
                    const SettingsStore& store, QString applicationTitle, const ToolkitImage& shownImage,
                    QString imageComment, QWidget* parent = nullptr);
    ~PrintDialogForm() override;

    QComboBox* printerCombo = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QLineEdit* calledAeEdit = nullptr;
    QLineEdit* filmSizeEdit = nullptr;
    QLineEdit* bitDepthEdit = nullptr;
    QLineEdit* magnificationEdit = nullptr;
    QCheckBox* printLabelsCheck = nullptr;
    QCheckBox* imageCommentCheck = nullptr;
    DicomViewer* filmViewer = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;

    const FilmImage& film() const { return *film_; }
    bool isPrinting() const { return job_.isRunning(); }
    // What the film carries: the film image as displayed with its visible labels.
    ToolkitImage filmPicture() const;

public slots:
    void print();

signals:
    void printed();
    void printFailed(int number, const QString& description);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadCaptions(LanguageTexts& texts, QGroupBox* settingsFrame, QLabel* selectPrinterLabel);
    void choosePrinter(int index);
    void refreshPreview();
    void setBusy(bool busy);
    void finishPrint(int number, const QString& description);

    const MessageCache& messages_;
    const Logger& logger_;
    const Settings& settings_;
    PrinterStore printers_;
    QString title_;
    QString comment_;
    std::unique_ptr<FilmImage> film_;
    PrintJob job_;
};

}  // namespace station
