#include "StationApplication.h"

#include "core/widgets/SingleInstance.h"
#include "core/widgets/SplashForm.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QFontDatabase>

namespace station {

StationApplication::StationApplication(const QString& appFolder, const QString& settingsPath)
    : ctx_(appFolder, settingsPath)
{
}

StationApplication::~StationApplication() = default;

bool StationApplication::claimSingleInstance()
{
    instance_ = std::make_unique<SingleInstance>(ctx_.AppFolder);
    if (!instance_->acquire())
        return false;
    QObject::connect(instance_.get(), &SingleInstance::raiseRequested, [this] {
        if (main_)
            main_->raiseFromOtherInstance();
    });
    return true;
}

void StationApplication::start()
{
    // The station's own font, for this process only.
    QFontDatabase::addApplicationFont(ctx_.AppFolder + QStringLiteral("/GUI/vezedov.ttf"));
    ctx_.identity = StationIdentity::read(ctx_.AppFolder);
    QApplication::setApplicationDisplayName(ctx_.identity.ApplicationTitle);

    auto* splash = new SplashForm(ctx_.AppFolder, ctx_.identity, [this] { loadMainWindow(); });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

void StationApplication::loadMainWindow()
{
    main_ = std::make_unique<MainForm>(ctx_);
    main_->Form_Load();
    main_->show();
    main_->Timer1.start();
}

}  // namespace station
