#pragma once

#include "core/Logger.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace station {

// One mail job of the export dialog: the ticked images as JPEG pictures,
// packed into "images.zip" in a job folder of their own beside "subject.txt"
// and "message.txt", ready for the mail program. The pictures are named by
// their instance UID, never by patient data, and are deleted once packed.
class MailExportJob : public QObject {
    Q_OBJECT
public:
    // CreateZIP's result codes.
    enum class ZipOutcome {
        Packed = 0,         // the archive holds every picture
        Failed = 1,         // the archive could not be written; the user is told to try again
        NothingPacked = 2,  // there was no picture to pack
        Unexpected = 3,     // anything else; logged
    };
    struct Result {
        ZipOutcome zip = ZipOutcome::NothingPacked;
        QString folder;
        // The folder holds the archive and both texts: start the mail program.
        bool mailReady = false;
    };

    static constexpr const char* ArchiveName = "images.zip";
    static constexpr const char* SubjectName = "subject.txt";
    static constexpr const char* MessageName = "message.txt";

    // exportFolder: the station's "Export" folder, under which every job gets
    // a folder named by the time it starts.
    MailExportJob(const Logger& logger, QString exportFolder, QObject* parent = nullptr);

    // Tests pin the clock to start jobs within one second.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // The whole Send: pictures, archive, texts. Each failure is logged and the
    // job goes on as far as it can; the mail is ready only with an archive.
    Result send(const QStringList& imagePaths, int jpegQuality, const QString& subject, const QString& message);

    // Export/<yyyyMMddHHmmss>, created now. A second job within the same
    // second gets "-2", "-3", ... appended instead of replacing the first
    // job's files while its mail may still be on its way.
    QString createJobFolder() const;
    // One picture per readable image, in order; unreadable ones are logged
    // under "ExportForm ExportJPEG" and skipped. Returns the pictures written.
    QStringList ExportJPEG(const QString& folder, const QStringList& imagePaths, int jpegQuality);
    // Packs the pictures into folder/images.zip (replacing an older one).
    ZipOutcome CreateZIP(const QString& folder, const QStringList& pictures);
    // The libzip text of the last Failed outcome.
    const QString& zipError() const { return zipError_; }

    // The text and one CR LF, in UTF-8 (the station's text encoding, which
    // the mail program reads), replacing the file in one piece.
    static void writeText(const QString& path, const QString& text);

signals:
    // Before the first picture and after each one (done of total).
    void progressChanged(int done, int total);

private:
    const Logger& logger_;
    QString exportFolder_;
    std::function<QDateTime()> clock_;
    QString zipError_;
};

}  // namespace station
