/*
 * Checks, for each of three station languages, that the mail failure dialog shows the translated
 * title and headline and shows the reason verbatim. It also checks that the dialog closes as
 * accepted on Return and writes nothing to the error log.
 */
#include "MailerFailureWindow.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace station;

TEST(MailerFailureWindow, SaysInTheStationsLanguageThatTheMailDidNotGoOutAndWhy)
{
    // language is the index passed to LanguageTexts; the expected texts are those in the built
    // guilang.dat.
    const struct {
        int language;
        const char* title;
        const char* headline;
    } languages[] = {{0, "E-Mail", "Die E-Mail konnte nicht gesendet werden."},
                     {1, "E-Mail", "The e-mail could not be sent."},
                     {2, "E-post", "E-postmeddelandet kunde inte skickas."}};
    for (const auto& l : languages) {
        test::TestStation station;
        QDir().mkpath(station.appFolder() + "/GUI");
        // Each fresh station gets a copy of the built guilang.dat under its GUI folder.
        QFile::copy(test::builtStationFolder() + "/GUI/guilang.dat", station.appFolder() + "/GUI/guilang.dat");
        LanguageTexts texts(station.appFolder(), l.language);
        const QString reason = "The mail server refused the login: Login denied [mail.example:587]";
        mailer::MailerFailureWindow window(texts, station.context().logger, reason);
        EXPECT_EQ(window.windowTitle(), l.title);
        EXPECT_EQ(window.headline->text(), l.headline);
        EXPECT_EQ(window.reason->text(), reason);
        window.show();
        // Setting STATION_GRAB_DIR saves one screenshot per language, for example MailerForm-2.png
        // for the third.
        if (const QString folder = qEnvironmentVariable("STATION_GRAB_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            window.grab().save(folder + QString("/MailerForm-%1.png").arg(l.language));
        }
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(station.readFile("Logs/Error.log").isEmpty());
    }
}
