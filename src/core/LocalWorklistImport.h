#pragma once

#include <QObject>
#include <QString>

class QThread;

namespace station {

// The local worklist import program "gdt/zevirev" of this station: started
// hidden when "Worklist"/"ImportLocalGDT" asks for it, ended when it no
// longer does. It remembers the process it started or found, and ends it
// off the window thread: a program that ignores the request to stop is
// killed after a grace time, which must not freeze the window meanwhile.
class LocalWorklistImport : public QObject {
    Q_OBJECT
public:
    explicit LocalWorklistImport(const QString& appFolder, QObject* parent = nullptr);
    ~LocalWorklistImport() override;

    // appFolder + "/gdt/zevirev".
    const QString& program() const { return program_; }
    // The remembered process; 0 when none is.
    qint64 processId() const { return pid_; }
    // True while the remembered process runs this station's program.
    bool isRunning() const;
    // True from a request to end until the program has ended.
    bool isEnding() const { return ender_ != nullptr; }

    // Start-up: remembers a running import program of this station, or
    // starts it. Throws StationError when it cannot be started.
    void start();
    // Options confirmed: starts the program when wanted and not running, or
    // ends it when running and no longer wanted. A start asked for while the
    // program is still ending follows once it has ended.
    void apply(bool wanted);

signals:
    void started(qint64 pid);
    void ended();
    // A start that followed an ending could not start the program.
    void startFailed(const QString& description);

private:
    void rememberRunning();
    void startNow();
    void endNow();

    QString program_;
    qint64 pid_ = 0;
    QThread* ender_ = nullptr;
    bool startWhenEnded_ = false;
};

}  // namespace station
