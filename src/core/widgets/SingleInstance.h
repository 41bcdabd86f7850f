#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace station {

// One station per station folder and user. The first start holds a lock file
// and a local server; a later start finds the lock taken, asks the first one
// to come to the front and ends. A lock left by a crashed station is stale
// (its process is gone) and is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& appFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the station of this folder. False when
    // another one runs; it has then been asked to raise its window.
    bool acquire();

    QString serverName() const { return name_; }

signals:
    void raiseRequested();

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

}  // namespace station
