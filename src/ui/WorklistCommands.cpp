/*
 * Opens the worklist window on demand. Each call builds fresh worklist settings, a loader, and an
 * apply step over the session's patients, images, panel, study and database, then shows the form
 * modally. The apply step's patientApplied signal is forwarded as this object's own signal, so
 * listeners connect once here rather than to each short-lived WorklistApply.
 */
#include "ui/WorklistCommands.h"

#include "acquisition/AcquisitionSession.h"
#include "database/WorklistDatabase.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "worklist/WorklistLoader.h"
#include "worklist/WorklistSettings.h"
#include "worklist/widgets/WorklistForm.h"

namespace station {

WorklistCommands::WorklistCommands(const Settings& settings, const Logger& logger, const SettingsStore& store,
                                   LanguageTexts& texts, const MessageCache& messages,
                                   const StationIdentity& identity, AcquisitionSession& session, QWidget* window)
    : QObject(window), settings_(settings), logger_(logger), store_(store), texts_(texts), messages_(messages),
      identity_(identity), session_(session), window_(window)
{
}

void WorklistCommands::open(WorklistApply::Mode mode)
{
    // Made for each opening: the options may have changed the node since.
    const WorklistSettings worklist = WorklistSettings::from(settings_);
    WorklistLoader loader(worklist, NetworkTimeouts::fromSettings(settings_),
                          WorklistDatabase::defaultPath(session_.context.AppFolder), logger_);
    WorklistApply apply(session_.patients, session_.images, session_.panel, session_.study, session_.database,
                        logger_, identity_);
    // The connection lives only as long as apply, which is destroyed when open returns after the
    // form closes.
    connect(&apply, &WorklistApply::patientApplied, this, &WorklistCommands::patientApplied);
    WorklistForm form(loader, apply, mode, worklist, logger_, store_, texts_, messages_, identity_.ApplicationTitle,
                      window_);
    form.exec();
}

}  // namespace station
