#include "StationApplication.h"

#include "core/widgets/MessageBoxReporter.h"
#include "core/widgets/SingleInstance.h"
#include "core/widgets/SplashForm.h"
#include "ui/MainForm.h"
#include "ui/OptionForm.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>

namespace station {

StationApplication::StationApplication(const QString& appFolder, const QString& settingsPath,
                                       QElapsedTimer sinceProcessStart)
    : clock_(sinceProcessStart), ctx_(appFolder, settingsPath), worklistImport_(appFolder)
{
}

StationApplication::~StationApplication() = default;

bool StationApplication::claimSingleInstance()
{
    instance_ = std::make_unique<SingleInstance>(ctx_.AppFolder);
    if (!instance_->acquire())
        return false;
    QObject::connect(instance_.get(), &SingleInstance::raiseRequested, [this] {
        ctx_.debug(QStringLiteral("Raised by a second start of the station"));
        if (main_)
            main_->raiseFromOtherInstance();
    });
    return true;
}

void StationApplication::start()
{
    // The station's own font, for this process only.
    QFontDatabase::addApplicationFont(ctx_.AppFolder + QStringLiteral("/GUI/vezedov.ttf"));
    // The language is fixed for the run; an unreadable index counts as the default.
    const QString stored = ctx_.store.text(QStringLiteral("GUI"), QStringLiteral("Language"), QStringLiteral("0"));
    ctx_.setUpTexts(SettingsStore::toSmallInt(stored).value_or(0));
    // No application display name: the platform would append it to every
    // window title, and the main window's caption already starts with it.
    ctx_.identity = StationIdentity::read(ctx_.AppFolder);

    auto* splash = new SplashForm(ctx_.AppFolder, ctx_.identity, [this] { loadMainWindow(); });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splashShownMs_ = clock_.elapsed();
}

void StationApplication::loadMainWindow()
{
    const qint64 timerFiredMs = clock_.elapsed();
    main_ = std::make_unique<MainForm>(ctx_);
    main_->loadStation();
    const qint64 preloadStartMs = clock_.elapsed();
    options_ = new OptionForm(ctx_.settings, ctx_.store, ctx_.AppFolder, ctx_.logger, *ctx_.texts, worklistImport_,
                              centralDatabase_, main_->acquisition().scannerDialogs(), main_.get());
    main_->connectOptions(*options_);
    const qint64 preloadMs = clock_.elapsed() - preloadStartMs;
    main_->show();
    main_->inboxTimer.start();

    // The start-up benchmark asks for the time to the main window without
    // the splash's own wait, then ends the run.
    if (qEnvironmentVariableIsSet("CORVANA_STARTUP_PROBE")) {
        QApplication::processEvents();
        const qint64 shownMs = clock_.elapsed();
        std::printf("startup_ms=%lld splash_wait_ms=%lld options_preload_ms=%lld\n",
                    static_cast<long long>(shownMs - (timerFiredMs - splashShownMs_)),
                    static_cast<long long>(timerFiredMs - splashShownMs_), static_cast<long long>(preloadMs));
        std::fflush(stdout);
        main_->endProcess = [] { QCoreApplication::exit(0); };
        main_->ExitApplication();
        return;
    }
    // The last start-up step: the scanner to scan with, when the scanner is the source.
    if (!ctx_.settings.IsArray)
        main_->acquisition().scannerDialogs().selectSource();
}

}  // namespace station
