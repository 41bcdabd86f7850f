/*
 * Runs the built mailer program as a separate process against a local SmtpSink, or against a
 * scripted desktop mail client, and checks what arrives. MailStation prepares a station with an
 * export folder, a random archive, and UTF-8 subject and message files. It writes the mail
 * settings and runs the mailer with a chosen PATH. The small parsers split the captured DATA into
 * headers and MIME parts and undo quoted-printable and encoded-word headers, so the tests compare
 * decoded text and bytes.
 */
#include "SmtpSink.h"
#include "core/SettingsStore.h"
#include "output/MailExportJob.h"
#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace station;

namespace {


// One MIME part: its headers (lower-case names) and its body.
struct Part {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

Part parsePart(const QByteArray& raw)
{
    Part part;
    // The head ends at the first empty line, and the body starts after those four bytes.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = raw.left(split);
    part.body = raw.mid(split + 4);
    QByteArray unfolded = head;
    // Folded header lines are joined first, so a long subject split across lines reads as one
    // value.
    unfolded.replace("\r\n ", " ");
    unfolded.replace("\r\n\t", " ");
    for (const QByteArray& line : unfolded.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Names are trimmed and lower-cased; a repeated name keeps its last value, since
        // QMap::insert replaces.
        if (colon > 0)
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return part;
}

// The top-level headers and the parts of a multipart message.
struct Mail {
    Part top;
    QList<Part> parts;
};

Mail parseMail(const QByteArray& message)
{
    Mail mail;
    mail.top = parsePart(message);
    // The boundary may be quoted or bare, and it ends at a quote or semicolon.
    static const QRegularExpression boundaryParameter(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryParameter.match(QString::fromLatin1(mail.top.headers.value("content-type")));
    if (!match.hasMatch())
        return mail;
    const QByteArray boundary = "--" + match.captured(1).toLatin1();
    const QList<QByteArray> pieces = mail.top.body.split('\n');
    QByteArray current;
    bool inside = false;
    for (const QByteArray& rawLine : pieces) {
        // A CR is stripped from each line before the line is compared with the boundary marker.
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith(boundary)) {
            if (inside)
                mail.parts << parsePart(current.chopped(2));  // the CR LF before the boundary
            current.clear();
            // A closing marker (the boundary followed by --) ends collection, so any epilogue is
            // dropped; text before the first marker is never collected either.
            inside = !line.startsWith(boundary + "--");
            continue;
        }
        if (inside)
            current += line + "\r\n";
    }
    return mail;
}

QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An equals sign followed by CR LF is a soft break and adds nothing; an equals sign with
        // two hex digits adds one byte, for example =3D gives =.
        if (text[i] == '=' && i + 2 < text.size() && text.mid(i + 1, 2) == "\r\n") {
            i += 2;  // soft line break
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A header made of RFC 2047 words (or plain text), decoded.
QString decodeHeader(const QByteArray& value)
{
    // Only B-encoded words declared as upper-case UTF-8 are matched.
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)"));
    QByteArray bytes;
    bool encoded = false;
    // Decoded bytes of all words are joined before UTF-8 decoding, so a character split across two
    // words still decodes; text between words is dropped.
    for (auto it = word.globalMatch(QString::fromLatin1(value)); it.hasNext();) {
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
        encoded = true;
    }
    return encoded ? QString::fromUtf8(bytes) : QString::fromUtf8(value);
}

struct MailerRun {
    int exitCode = -1;
    QString errorOutput;
};

struct MailStation {
    test::TestStation station;
    // configureServer() writes the Mail section into this settings file before a run.
    SettingsStore store{station.settingsPath()};
    // The export folder, which is passed to the mailer as its only argument.
    QString folder = station.path("station/Export/20240315090507");
    QByteArray archive;

    MailStation()
    {
        // Installed beside the station, as the build lays it out: its log is the station's.
        QFile::copy(test::builtStationFolder() + "/mailer", station.path("station/mailer"));
        QDir().mkpath(folder);
        // Every byte value, so that any re-encoding shows.
        archive.resize(150000);
        for (qsizetype i = 0; i < archive.size(); ++i)
            archive[i] = char(QRandomGenerator::global()->bounded(256));
        QFile file(folder + "/images.zip");
        file.open(QIODevice::WriteOnly);
        file.write(archive);
        file.close();
        // Subject and message carry accented letters, a dash, the euro sign and a fraction, so
        // that every encoding step is exercised.
        MailExportJob::writeText(folder + "/subject.txt", QStringLiteral("Röntgen Hand – Åsa Öberg, 15.03.2024"));
        MailExportJob::writeText(folder + "/message.txt", QStringLiteral("Guten Tag,\nanbei die Bilder.\n€ ½"));
    }

    void configureServer(int port, const QString& password = "secret", bool startTls = false)
    {
        store.setText("Mail", "SmtpServer", "127.0.0.1");
        store.setText("Mail", "SmtpPort", QString::number(port));
        store.setText("Mail", "SmtpUser", "station");
        store.setText("Mail", "SmtpPassword", password);
        store.setText("Mail", "Sender", "xray@clinic.example");
        // Both recipients sit in one semicolon-separated setting; the test expects them as two
        // RCPT commands.
        store.setText("Mail", "Recipient", "doctor@practice.example; archive@practice.example");
        store.setText("Mail", "StartTLS", startTls ? "1" : "0");
    }

    MailerRun run(const QStringList& arguments, const QString& path = QString())
    {
        QProcess mailer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Config lookups of the child point into the station, and the offscreen platform lets Qt
        // start without a display.
        env.insert("XDG_CONFIG_HOME", station.path("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // An empty path keeps the inherited PATH; the client test passes its own to control which
        // xdg-email is found.
        if (!path.isEmpty())
            env.insert("PATH", path);
        mailer.setProcessEnvironment(env);
        mailer.start(station.path("station/mailer"), arguments);
        MailerRun result;
        // A hang becomes exitCode -1 after the process is killed and reaped.
        if (!mailer.waitForFinished(60000)) {
            mailer.kill();
            mailer.waitForFinished();
            return result;
        }
        result.exitCode = mailer.exitCode();
        result.errorOutput = QString::fromUtf8(mailer.readAllStandardError());
        return result;
    }

    // The mailer logs into the error log of the station it sits in.
    QString mailerLog() const { return QString::fromUtf8(station.readFile("Logs/Error.log")); }
};

}  // namespace

TEST(Mailer, SendsTheArchiveIntactWithSubjectAndMessageInUtf8)
{
    MailStation s;
    test::SmtpSink sink;
    s.configureServer(sink.port());
    const MailerRun run = s.run({s.folder});
    // The sink is finished before its session is read, so the recorded session is complete.
    sink.finish();
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();

    const auto session = sink.session();
    // The AUTH PLAIN response is NUL, user, NUL, password: 1 + 7 + 1 + 6 = 15 bytes, hence the
    // explicit length, since the literal contains NULs.
    EXPECT_EQ(session.login, QByteArray("\0station\0secret", 15));
    EXPECT_EQ(session.mailFrom, "<xray@clinic.example>");
    EXPECT_EQ(session.recipients, (QStringList{"<doctor@practice.example>", "<archive@practice.example>"}));

    const Mail mail = parseMail(session.message);
    EXPECT_EQ(decodeHeader(mail.top.headers.value("subject")), "Röntgen Hand – Åsa Öberg, 15.03.2024");
    EXPECT_EQ(mail.top.headers.value("from"), "xray@clinic.example");
    EXPECT_TRUE(mail.top.headers.contains("date"));
    ASSERT_EQ(mail.parts.size(), 2);
    const Part& text = mail.parts[0];
    EXPECT_TRUE(text.headers.value("content-type").contains("charset=UTF-8"));
    // The LF line ends of message.txt arrive as CR LF in the text part.
    EXPECT_EQ(QString::fromUtf8(decodeQuotedPrintable(text.body)), "Guten Tag,\r\nanbei die Bilder.\r\n€ ½");
    const Part& attachment = mail.parts[1];
    EXPECT_TRUE(attachment.headers.value("content-disposition").contains("filename=\"images.zip\""));
    EXPECT_EQ(attachment.headers.value("content-transfer-encoding"), "base64");
    // The attachment must match the random archive byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(attachment.body), s.archive);
}

TEST(Mailer, FailuresEndWithTheirExitCodeAMessageOnStderrAndALogLine)
{
    struct Case {
        const char* name;
        int expectedExit;
        const char* expectedText;
    } cases[] = {
        {"refused login", 5, "refused the login"},
        {"closed port", 4, "could not be sent"},
        {"server without STARTTLS", 4, "could not be sent"},
        {"no archive", 2, "no image archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailStation s;
        test::SmtpSink sink;
        // The cases differ only in setup: a wrong password, a port nothing listens on, requiring
        // STARTTLS from a sink that never offers it, or a deleted archive.
        const QString which = c.name;
        if (which == "refused login")
            s.configureServer(sink.port(), "wrong");
        else if (which == "closed port")
            s.configureServer(test::SmtpSink::closedPort());
        else
            s.configureServer(sink.port(), "secret", which == "server without STARTTLS");
        if (which == "no archive")
            QFile::remove(s.folder + "/images.zip");

        const MailerRun run = s.run({s.folder});
        sink.finish();
        EXPECT_EQ(run.exitCode, c.expectedExit);
        // Takes the first stderr line that starts with "mailer: " and checks that it contains the
        // case's words.
        static const QRegularExpression reason(QStringLiteral("(^|\\n)mailer: [^\\n]+"));
        EXPECT_TRUE(reason.match(run.errorOutput).captured().contains(c.expectedText)) << run.errorOutput.toStdString();
        // Nothing reached the server in the clear, and no password reached the log.
        EXPECT_TRUE(sink.session().message.isEmpty());
        EXPECT_TRUE(s.mailerLog().contains("Mailer SendMail"));
        EXPECT_FALSE(s.mailerLog().contains("wrong"));
    }
}

TEST(Mailer, WithoutAServerTheDesktopMailClientGetsTheArchive)
{
    MailStation s;
    // No SmtpServer is written here; the test expects the archive to go to xdg-email instead.
    s.store.setText("Mail", "Recipient", "doctor@practice.example");
    // A stand-in for xdg-email that notes its arguments, one a line.
    const QString bin = s.station.path("bin");
    QDir().mkpath(bin);
    const QString noted = s.station.path("xdg-email.args");
    // The script writes each argument on its own line into the noted file and exits with the given
    // code.
    auto writeClient = [&](int exitCode) {
        QFile script(bin + "/xdg-email");
        script.open(QIODevice::WriteOnly);
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                         .arg(noted)
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };

    writeClient(0);
    // bin comes first in PATH, so the script is found before any installed xdg-email.
    MailerRun run = s.run({s.folder}, bin + ":/usr/bin:/bin");
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    QFile args(noted);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n');
    // The first three arguments must be the UTF-8 flag and the subject, and --attach must be
    // followed by the archive's absolute path.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"--utf8", "--subject", "Röntgen Hand – Åsa Öberg, 15.03.2024"}));
    const qsizetype attach = lines.indexOf("--attach");
    ASSERT_GE(attach, 0);
    EXPECT_EQ(lines.value(attach + 1), QDir(s.folder).absoluteFilePath("images.zip"));
    EXPECT_TRUE(lines.contains("doctor@practice.example"));

    writeClient(3);
    // A client exiting with 3 is reported as mailer exit 6.
    EXPECT_EQ(s.run({s.folder}, bin + ":/usr/bin:/bin").exitCode, 6);
    // No client at all.
    run = s.run({s.folder}, s.station.path("empty"));
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_TRUE(run.errorOutput.contains("xdg-email was not found"));
}
