#pragma once

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/StationFolders.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "enhancement/EnhancementJob.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <deque>

namespace station {

// The enhance command: a copy of the shown image goes to "Export" as the
// program's input, the job file "edge.def" names it, the result path in the
// inbox, the size and the body part's parameter files, and the station's
// enhancement program "edge" runs without blocking the window. Its result
// arrives in the inbox, where the watcher imports it into the current study.
//
// One program runs at a time: the job file is one file for the station, so
// a command given while one runs waits for it. The input copy is removed
// once the program has finished or failed (not while it may still read it),
// unless "ExEdge" or "ImgAcqEx" asks to keep it; a detector RAW file in the
// image store is read, never removed. Failures are logged under
// "cmdImgEnhancement" and announced by failed().
class ImageEnhancement : public QObject {
    Q_OBJECT
public:
    // A program that has not finished after this long is stopped.
    static constexpr int ProgramTimeoutMs = 120000;

    ImageEnhancement(const Logger& logger, const Settings& settings, const StationFolders& folders,
                     QObject* parent = nullptr);
    ~ImageEnhancement() override;

    // The program started; "edge" beside the station unless set.
    QString program() const { return program_; }
    void setProgram(const QString& path) { program_ = path; }
    QString jobFilePath() const;

    // strength 0 soft, 1 medium, 2 strong; caption: the pressed button's
    // caption (written upper case into the input copy); bodypart: the entry
    // of whichever body-part list the user works with. Returns false when
    // the image has no pixels or its copy could not be made.
    bool enhance(const ToolkitImage& current, int strength, const QString& caption, const QString& bodypart);

    bool isRunning() const { return process_ != nullptr; }
    int waiting() const { return int(queue_.size()); }

    // The copy the program reads: the whole image as displayed (turned and
    // mirrored), without the display presets (0019,0020) to (0019,0023),
    // the "Original" marker and, with the Modality LUT switch on, the
    // Modality LUT Sequence; marked with caption^bodypart in (0019,0019)
    // and Image Processing Applied (0028,9446) = 1.
    static ToolkitImage inputCopy(const ToolkitImage& current, const QString& caption, const QString& bodypart,
                                  bool removeModalityLut);

signals:
    void started(const QString& inputPath, const QString& outputPath);
    void progressChanged(int percent);
    // The program wrote its result; the watcher takes it from the inbox.
    void finished(const QString& outputPath);
    void failed(const QString& message);

private:
    struct Request {
        ToolkitImage copy;
        int strength = 0;
        QString bodypart;
        QString rawFile;  // the detector RAW file the image names, "" when none
        int rawWidth = 0;
        int rawHeight = 0;
    };

    void startNext();
    bool prepare(const Request& request, EnhancementJob& job, QString& inputCopyPath);
    void programEnded(bool succeeded, const QString& message);
    void removeInputCopy();
    QString rawFileOf(const ToolkitImage& image) const;

    const Logger& logger_;
    const Settings& settings_;
    const StationFolders& folders_;
    QString program_;
    std::deque<Request> queue_;
    QPointer<QProcess> process_;
    QTimer timeout_;
    QString inputCopyPath_;
    QString outputPath_;
    QByteArray output_;
};

}  // namespace station
