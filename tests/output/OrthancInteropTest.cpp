// Run by scripts/interop-orthanc inside a network namespace with Orthanc.
#include "SendStation.h"
#include "dicom_toolkit/DicomEcho.h"
#include "dicom_toolkit/StorageService.h"
#include "output/ArchiveSend.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>

using namespace station;
using namespace station::test;

namespace {

// Returns 0 when the variable is unset or not a number, which the test's first assertion turns
// into a hint to run the script.
int port(const char* variable)
{
    return qEnvironmentVariableIntValue(variable);
}

// Sends a GET, or a POST when a body is given (the default argument is a null array), and waits in
// a local event loop for the reply. A reply that is not JSON gives an empty document.
QJsonDocument rest(const QString& path, const QByteArray& post = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port("ORTHANC_HTTP_PORT")).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(60000);
    QNetworkReply* reply = post.isNull() ? manager.get(request) : manager.post(request, post);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return answer;
}

}  // namespace

TEST(OrthancInterop, OrthancCountsEveryImageTheStationSentAndSendsThemBack)
{
    ASSERT_NE(port("ORTHANC_DICOM_PORT"), 0) << "run through scripts/interop-orthanc";
    SendStation station;
    station.context().settings.AssociationTimeout = 10;
    station.context().settings.DimseTimeout = 30;
    station.setNode(1, "ORTHANC", port("ORTHANC_DICOM_PORT"));
    // Runs an echo first, so a connection problem fails here rather than in the middle of sending.
    ASSERT_NO_THROW(DicomEcho::verify(loopbackPeer(port("ORTHANC_DICOM_PORT"), "ORTHANC"), NetworkTimeouts{}));

    ScriptedDialogs dialogs;
    ArchiveSend send(station.context().settings, station.context().logger, station.context().messages, *station.db,
                     dialogs, {});
    QList<ArchiveSend::TickedImage> ticked;
    QSet<QString> sent;
    for (int i = 0; i < 10; ++i) {
        ToolkitImage image = networkImage(256 + i, 200);
        const QString path = station.store() + QStringLiteral("/%1.dcm").arg(image.instanceUid());
        // Odd indices are written in explicit and even ones in implicit transfer syntax, so
        // Orthanc receives both.
        ASSERT_TRUE(writeImageFile(image, path, i % 2 ? "explicit" : "implicit"));
        station.db->insertImage(test::image(image.instanceUid(), "P-4711", image.studyUid(), QDateTime::currentDateTime()));
        ticked.append({i + 1, path});
        sent.insert(image.instanceUid());
    }
    send.SendImage(ticked, nullptr);
    ToolkitImage shown = networkImage(300, 200);
    shown.setAttribute(0x0019, 0x0022, 3);
    // The shown image is sent with no ticked list, making 11 instances in all: 10 ticked plus 1
    // shown.
    send.SendImage({}, &shown);
    sent.insert(shown.instanceUid());

    EXPECT_EQ(dialogs.summaries, QStringList{"10 / 10 " + station.message(65)});
    EXPECT_EQ(dialogs.successes, QStringList{station.message(9)});
    EXPECT_EQ(rest("/statistics").object().value("CountInstances").toInt(), 11);
    QSet<QString> stored;
    const QJsonArray found =
        rest("/tools/find", R"({"Level":"Instance","Query":{},"Expand":true})").array();
    QJsonArray ids;
    for (const QJsonValue& instance : found) {
        stored.insert(instance.toObject().value("MainDicomTags").toObject().value("SOPInstanceUID").toString());
        ids.append(instance.toObject().value("ID"));
    }
    EXPECT_EQ(stored, sent);

    // And back: Orthanc stores all of them on the station's storage service.
    const QString inbox = station.appFolder() + "/scans";
    QDir().mkpath(inbox);
    StorageService service(inbox, station.context().logger);
    service.listen(port("STATION_RECEIVING_PORT"));
    // The inbox is read as soon as this call returns, so the test relies on the store request
    // finishing its transfers before it answers.
    rest("/modalities/station/store", QJsonDocument(ids).toJson(QJsonDocument::Compact));
    QSet<QString> received;
    for (const QString& name : QDir(inbox).entryList(QDir::Files))
        received.insert(name.chopped(4));
    EXPECT_EQ(received, sent);
    service.stop();
}
