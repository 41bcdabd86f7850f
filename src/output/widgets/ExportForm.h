#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "output/MailExportJob.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStringList>

namespace station {

// The e-mail export dialog ("Send E-Mail"): subject, message and picture
// quality for the ticked images. Send packs them into a job folder for the
// mail program and closes; Cancel closes without exporting.
class ExportForm : public QDialog {
    Q_OBJECT
public:
    ExportForm(LanguageTexts& texts, const MessageCache& messages, const Logger& logger, QString applicationTitle,
               QString exportFolder, QStringList imagePaths, QWidget* parent = nullptr);

    QLineEdit* subjectEdit = nullptr;
    QPlainTextEdit* messageEdit = nullptr;
    QComboBox* qualityCombo = nullptr;
    QSlider* qualitySlider = nullptr;
    QLabel* smallFileLabel = nullptr;
    QLabel* bigFileLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* cancelButton = nullptr;

    MailExportJob& job() { return job_; }
    // After Send: the job folder ready for the mail program; empty when the
    // dialog was cancelled or no mail could be prepared.
    const QString& preparedFolder() const { return preparedFolder_; }

    static QString zipFailedText() { return QStringLiteral("An error occured during ZIP compression!\nPlease try again."); }
    static QString zipUnexpectedText()
    {
        return QStringLiteral("An unspecified error occured during ZIP compression!\nView log-files for information.");
    }

private:
    void loadCaptions(LanguageTexts& texts);
    void selectPreset(int preset);
    void followSlider(int position);
    void send();
    void showCritical(const QString& text);

    const MessageCache& messages_;
    const Logger& logger_;
    QString title_;
    QStringList imagePaths_;
    MailExportJob job_;
    QString preparedFolder_;
    // The slider move a preset makes is not taken as the user's.
    bool presetMovesSlider_ = false;
};

}  // namespace station
