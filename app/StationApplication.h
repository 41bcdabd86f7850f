#pragma once

#include "core/StationContext.h"

#include <QString>
#include <memory>

namespace station {

class MainForm;
class SingleInstance;

// The entry routine: everything that happens before and around the splash
// window, for one station folder.
class StationApplication {
public:
    StationApplication(const QString& appFolder, const QString& settingsPath);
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

    StationContext ctx_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<MainForm> main_;
};

}  // namespace station
