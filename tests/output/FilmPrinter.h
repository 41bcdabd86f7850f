#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace station::test {

// DCMTK's print server (dcmprscp) on 127.0.0.1, configured from scratch in a
// folder of its own: one printer "FILMPRINTER" that knows the station's film
// sizes and magnifications, dumping every message it receives.
class FilmPrinter {
public:
    FilmPrinter();
    ~FilmPrinter();

    bool isReady() const { return ready_; }
    int port() const { return port_; }
    static QString aeTitle() { return QStringLiteral("FILMPRINTER"); }
    // Everything the server wrote so far (its message dumps included).
    QString log();
    // The stored print objects and hardcopy images the server kept.
    QStringList storedObjects() const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess server_;
    QString output_;
    int port_ = 0;
    bool ready_ = false;
};

// A DICOM node on 127.0.0.1 that refuses every association (DCMTK's storescp
// with --refuse): a printer that says no.
class RefusingPrinter {
public:
    RefusingPrinter();
    ~RefusingPrinter();
    bool isReady() const { return ready_; }
    int port() const { return port_; }

private:
    QProcess server_;
    int port_ = 0;
    bool ready_ = false;
};

// A TCP listener on 127.0.0.1 that accepts connections and never says a
// word: a printer that hangs.
class SilentPrinter {
public:
    SilentPrinter();
    ~SilentPrinter();
    int port() const { return port_; }
    // A port on 127.0.0.1 that nothing listens on.
    static int closedPort();

private:
    int listener_ = -1;
    int port_ = 0;
};

}  // namespace station::test
