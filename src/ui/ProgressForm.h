#pragma once

#include "core/StationContext.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace station {

// The short-lived "Processing ..." window of image enhancement. Shown modally,
// it hands control back to its caller on its first timer tick, 100 ms after
// it appeared; meanwhile the enhancement code may drive its progress bar.
class ProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit ProgressForm(StationContext& context, QWidget* parent = nullptr);
    ~ProgressForm() override;

    QLabel* lblImageEnhancement = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer Timer1;

    // The job of the enhancement run; publishes the progress bar.
    void InitalizeSettings(const QString& sourceFile, const QString& destinationFile, qint32 width, qint32 height,
                           const QString& parameterFile);
    const QString& sourceFile() const { return sourceFile_; }
    const QString& destinationFile() const { return destinationFile_; }
    qint32 imageWidth() const { return width_; }
    qint32 imageHeight() const { return height_; }
    const QString& parameterFile() const { return parameterFile_; }

    // The progress bar of the window that was last set up, while it exists.
    static QProgressBar* publishedProgressBar() { return published_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1_Timer();

    StationContext& ctx_;
    QString sourceFile_, destinationFile_, parameterFile_;
    qint32 width_ = 0, height_ = 0;
    static inline QPointer<QProgressBar> published_;
};

}  // namespace station
