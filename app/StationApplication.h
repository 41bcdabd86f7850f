#pragma once

#include "core/LocalWorklistImport.h"
#include "core/StationContext.h"
#include "database/CentralDatabase.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

namespace station {

class MainForm;
class OptionForm;
class SingleInstance;

// The entry routine: everything that happens before and around the splash
// window, for one station folder.
class StationApplication {
public:
    // sinceProcessStart: started first thing in main(), for the start-up probe.
    StationApplication(const QString& appFolder, const QString& settingsPath, QElapsedTimer sinceProcessStart);
    ~StationApplication();

    // Returns false when another station of this folder runs; it was asked to
    // come to the front and this process must end without touching anything.
    bool claimSingleInstance();
    // Entry steps, then the splash window; the splash timer loads MainForm.
    void start();

    StationContext& context() { return ctx_; }
    MainForm* mainForm() { return main_.get(); }
    // Made hidden with the main window, so that the first opening is quick.
    OptionForm* optionForm() { return options_; }

private:
    void loadMainWindow();

    QElapsedTimer clock_;
    qint64 splashShownMs_ = 0;
    StationContext ctx_;
    std::unique_ptr<SingleInstance> instance_;
    // Declared before the main window, which owns the options dialog using them.
    LocalWorklistImport worklistImport_;
    CentralDatabase centralDatabase_;
    std::unique_ptr<MainForm> main_;
    OptionForm* options_ = nullptr;
};

}  // namespace station
