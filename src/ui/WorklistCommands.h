#pragma once

#include "worklist/WorklistApply.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace station {

class AcquisitionSession;
class LanguageTexts;
class Logger;
class MessageCache;
class SettingsStore;
struct Settings;
struct StationIdentity;

// The worklist command of the main window: the worklist window opens modally
// and asks its sources afresh, for a new patient, or in assignment mode from
// the emergency send's "Yes", where the chosen entry becomes the patient of
// the images taken for the placeholder. The window caption and the X-ray
// button follow the applied patient (patientApplied).
class WorklistCommands : public QObject {
    Q_OBJECT
public:
    WorklistCommands(const Settings& settings, const Logger& logger, const SettingsStore& store, LanguageTexts& texts,
                     const MessageCache& messages, const StationIdentity& identity, AcquisitionSession& session,
                     QWidget* window);

    // Shows the worklist window and waits until it is closed.
    void open(WorklistApply::Mode mode);

signals:
    void patientApplied(const QString& caption);

private:
    const Settings& settings_;
    const Logger& logger_;
    const SettingsStore& store_;
    LanguageTexts& texts_;
    const MessageCache& messages_;
    const StationIdentity& identity_;
    AcquisitionSession& session_;
    QPointer<QWidget> window_;
};

}  // namespace station
