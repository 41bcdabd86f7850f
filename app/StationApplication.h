#pragma once

#include "core/StationContext.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

namespace station {

class MainForm;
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

private:
    void loadMainWindow();

    QElapsedTimer clock_;
    qint64 splashShownMs_ = 0;
    StationContext ctx_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<MainForm> main_;
};

}  // namespace station
