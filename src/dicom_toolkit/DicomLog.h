#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace station {

// The toolkit's DICOM log: what the network layer reports while it talks to
// other nodes (association requests, negotiated contexts, DIMSE messages,
// failures), for the log views of the network dialogs and for log files
// such as Logs/DICOMWorklist.log. While a DicomLog exists it receives the
// DCMTK messages of every thread whose category its mask selects; several
// logs may exist at once, each with its own mask.
class DicomLog : public QObject {
    Q_OBJECT
public:
    // Category bits of the mask; 63 selects everything.
    enum Category {
        Fatal = 1,
        Error = 2,
        Warning = 4,
        Information = 8,
        Debug = 16,
        Trace = 32,
        AllCategories = 63,
    };

    explicit DicomLog(QObject* parent = nullptr);
    ~DicomLog() override;

    void setCategoryMask(int mask);
    int categoryMask() const;
    // How many entries the log keeps for its view; older ones go first.
    void setSizeLimit(int entries);
    int sizeLimit() const;
    QStringList entries() const;
    void clear();

    // Appends every further entry to the file (created with its folder when
    // missing), one line each, until stop(). A file that cannot be opened
    // leaves the log as it was and returns false.
    bool logToFile(const QString& path);
    bool isLoggingToFile() const;
    void stop();

    // One line: date, time with milliseconds, the category letter
    // (F, E, W, I, D, T) and the message.
    static QString line(int category, const QString& message);

signals:
    // Emitted on the thread that logged; connect with a queued connection
    // (the default across threads) to show it in a window.
    void entryAdded(const QString& line);

public:
    struct State;  // shared with the DCMTK appender

private:
    std::shared_ptr<State> state_;
};

}  // namespace station
