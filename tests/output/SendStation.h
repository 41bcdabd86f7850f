#pragma once

#include "database/DatabaseStation.h"
#include "support/images/NetworkImages.h"
#include "output/TransferDialogs.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace station::test {

// A station with its database, its English messages and short network
// timeouts, whose images are files in its image store with database rows.
class SendStation : public DatabaseStation {
public:
    SendStation()
    {
        QDir().mkpath(appFolder() + QStringLiteral("/GUI"));
        QFile::copy(builtStationFolder() + QStringLiteral("/GUI/guilang.dat"), appFolder() + QStringLiteral("/GUI/guilang.dat"));
        context().setUpTexts(1);
        Settings& s = context().settings;
        s.LocalAET = QStringLiteral("CORVANA");
        s.ConnectTimeout = 2;
        s.AssociationTimeout = 1;
        s.DimseTimeout = 1;
        QDir().mkpath(store());
    }

    QString store() const { return appFolder() + QStringLiteral("/dcmImg"); }
    QString message(int number) const { return const_cast<SendStation*>(this)->context().messages.text(number); }

    void setNode(int number, const QString& aeTitle, int port)
    {
        Settings& s = context().settings;
        QString* fields[3][3] = {{&s.Remote1_AET, &s.Remote1_IP, &s.Remote1_Port},
                                 {&s.Remote2_AET, &s.Remote2_IP, &s.Remote2_Port},
                                 {&s.Remote3_AET, &s.Remote3_IP, &s.Remote3_Port}};
        *fields[number - 1][0] = aeTitle;
        *fields[number - 1][1] = QStringLiteral("127.0.0.1");
        *fields[number - 1][2] = QString::number(port);
    }

    // An image of the study: its file in the store and its row.
    QString addImage(const ToolkitImage& image)
    {
        const QString path = store() + QLatin1Char('/') + image.instanceUid() + QStringLiteral(".dcm");
        ToolkitImage(image).writeDicom(path);
        db->insertImage(test::image(image.instanceUid(), QStringLiteral("P-4711"), image.studyUid(),
                                    QDateTime::currentDateTime()));
        return path;
    }
    bool isArchived(const QString& uid)
    {
        db->OpenPatientDatabase();  // the send closes it when it is done
        return db->archivedState(uid).value_or(0) == -1;
    }
    QByteArray errorLog() const { return readFile(QStringLiteral("Logs/Error.log")); }
};

// Answers the send's questions from a script and records what it was shown.
class ScriptedDialogs : public TransferDialogs {
public:
    std::function<Choice(const QString&)> onRetry = [](const QString&) { return Choice::Cancel; };
    QStringList retries, failures, successes, summaries;

    Choice askRetry(const QString& text) override
    {
        retries << text;
        return onRetry(text);
    }
    void showFailure(const QString& text) override { failures << text; }
    void showSuccess(const QString& text) override { successes << text; }
    void showSummary(const QString& text) override { summaries << text; }
};

}  // namespace station::test
