/*
 * Builds a test station that copies the GUI texts and icons into its app folder. It then wires a
 * patient panel, current study, window hooks, patient and image records, and one
 * DatabaseWindowContext over the same database. Members are initialised in declaration order, so
 * the textsReady flag runs setUpTexts before the panel, the records and the context that use the
 * texts. Tests may change stripPaths at any time, because the window hook reads it on each call.
 */
#pragma once

#include "../CleanupStation.h"

#include "core/DateTexts.h"
#include "database/CurrentStudy.h"
#include "database/ImageRecords.h"
#include "database/PatientPanel.h"
#include "database/PatientRecords.h"
#include "database/widgets/DatabaseWindowContext.h"
#include "support/ModalAnswers.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace station::test {

// A station with the main window's current patient, study and strip made of
// recorders, the shipped texts in English, and the database windows' context.
struct WindowStation : CleanupStation {
    // Before anything keeps a reference to the texts.
    bool textsReady = setUpTexts();
    PatientPanel panel;
    CurrentStudy study;
    PatientWindowHooks window;
    // The records take references to the database, panel and study declared above, so these must
    // stay declared before them.
    PatientRecords records{context(), *db, panel, study};
    ImageRecords images{context(), *db, records, study, window};
    QStringList stripPaths;
    // Declared last because it bundles the settings, store, logger, texts, messages, identity,
    // database and every object above.
    DatabaseWindowContext ctx{appFolder(),
                              context().settings,
                              context().store,
                              context().logger,
                              *context().texts,
                              context().messages,
                              context().identity,
                              *db,
                              panel,
                              study,
                              records,
                              images};

    bool setUpTexts()
    {
        // The folder is made first because QFile::copy does not create missing folders.
        QDir().mkpath(appFolder() + QStringLiteral("/GUI"));
        QFile::copy(builtStationFolder() + QStringLiteral("/GUI/guilang.dat"),
                    path(QStringLiteral("station/GUI/guilang.dat")));
        QDir().mkpath(appFolder() + QStringLiteral("/icons"));
        // The two archive-state icons are copied the same way into the icons folder.
        for (const char* icon : {"archived.svg", "notarchived.svg"})
            QFile::copy(builtStationFolder() + QStringLiteral("/icons/") + QLatin1String(icon),
                        appFolder() + QStringLiteral("/icons/") + QLatin1String(icon));
        context().setUpTexts(1);
        // Returns true only so the call can initialise the flag member.
        return true;
    }

    WindowStation()
    {
        // The image store points at the station's store folder.
        context().settings.ImageStore = store;
        context().identity.ApplicationTitle = QStringLiteral("Corvana-Scan");
        panel.loadLabels(*context().texts, 1);
        // The lambda reads stripPaths at call time, so a test that sets stripPaths later, as the
        // editing test does, changes what the window reports.
        window.stripImagePaths = [this] { return stripPaths; };
    }

    // Errors such as the failed tag save are written to this log under the station.
    QByteArray errorLog() const { return readFile(QStringLiteral("Logs/Error.log")); }
};

}  // namespace station::test
