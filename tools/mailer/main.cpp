// The station's mail program: mails one job folder prepared by the export
// dialog, or hands it to the desktop's mail client. Exit code 0 when the mail
// went out (or the client took it); otherwise the reason on stderr and, on a
// display, in a window of its own.

#include "Mailer.h"
#include "MailerFailureWindow.h"
#include "core/LanguageTexts.h"
#include "core/SettingsPersistence.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QTextStream>
#include <curl/curl.h>

using namespace station;
using namespace station::mailer;

namespace {

// Without any display the run is headless: the window is left out.
void chooseHeadlessWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char** argv)
{
    chooseHeadlessWithoutDisplay();
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const QString appFolder = QCoreApplication::applicationDirPath();
    const Logger logger(appFolder);
    const SettingsStore store(SettingsStore::defaultPath());
    Settings settings;
    SettingsPersistence::LoadSettings(store, appFolder, settings);

    const QStringList args = QCoreApplication::arguments();
    const MailerResult result = args.size() < 2
                                    ? MailerResult::failure(MailerResult::Usage, QStringLiteral("Usage: mailer <job folder>"))
                                    : Mailer(logger, settings).run(args.at(1));
    curl_global_cleanup();
    if (result.ok())
        return 0;

    QTextStream(stderr) << "mailer: " << result.detail << Qt::endl;
    if (canShowWindows()) {
        const auto language = SettingsStore::toSmallInt(store.text(QStringLiteral("GUI"), QStringLiteral("Language"),
                                                                   QStringLiteral("0")));
        LanguageTexts texts(appFolder, language.value_or(0));
        MailerFailureWindow window(texts, logger, result.detail);
        window.exec();
    }
    return int(result.code);
}
