#pragma once

#include "worklist/WorklistApply.h"
#include "worklist/WorklistModel.h"
#include "worklist/WorklistSettings.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTimer>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace station {

class DicomLog;
class LanguageTexts;
class Logger;
class MessageCache;
class SettingsStore;
class WorklistLoader;

// The worklist window: today's scheduled examinations from the local
// appointments and the worklist node, one of which the user applies as the
// current patient and study. The node is asked on a thread of its own; the
// window keeps painting, and Cancel closes it at once. A node that fails
// closes the window after saying why (message 23); an empty list says so
// (message 22) and the window stays.
//
// The main window opens it modally:
//   WorklistLoader loader(...);  WorklistApply apply(...);
//   connect(&apply, &WorklistApply::patientApplied, ...);   // caption, X-ray button
//   WorklistForm form(loader, apply, WorklistApply::Mode::NewPatient, ...);
//   form.exec();
class WorklistForm : public QDialog {
    Q_OBJECT
public:
    WorklistForm(WorklistLoader& loader, WorklistApply& apply, WorklistApply::Mode mode,
                 const WorklistSettings& settings, const Logger& logger, const SettingsStore& store,
                 LanguageTexts& texts, const MessageCache& messages, const QString& applicationTitle,
                 QWidget* parent = nullptr);
    ~WorklistForm() override;

    // Reloads both sources from scratch (Refresh does the same).
    void activate();

    const WorklistModel& model() const { return model_; }

signals:
    // The list is filled (or found empty); tests and the screenshot wait for it.
    void listReady();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void loadCaptions();
    void showEntries(const QList<WorklistEntry>& entries);
    void showFailure(const QString& description);
    void applySelected();
    void setLoading(bool loading);
    void queueLogLine(const QString& line);
    void flushLogLines();

    static constexpr int LogViewLines = 1000;

    WorklistLoader& loader_;
    WorklistApply& apply_;
    WorklistApply::Mode mode_;
    WorklistSettings settings_;
    const Logger& logger_;
    const SettingsStore& store_;
    LanguageTexts& texts_;
    const MessageCache& messages_;
    QString title_;

    WorklistModel model_;
    QTabWidget* tabs_ = nullptr;           // "tabWorklist": the list, and the DICOM log
    QTreeView* list_ = nullptr;            // "lvWorklist"
    QPlainTextEdit* logView_ = nullptr;    // "DicomLog1"
    QPushButton* applyButton_ = nullptr;   // "cmdApply"
    QPushButton* refreshButton_ = nullptr; // "cmdRefresh"
    QPushButton* cancelButton_ = nullptr;  // "cmdCancel"
    std::unique_ptr<DicomLog> dicomLog_;  // only with the DICOM tab or the log file
    QStringList pendingLogLines_;
    QTimer logFlush_;
    bool activated_ = false;
};

}  // namespace station
