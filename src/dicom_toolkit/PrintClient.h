#pragma once

#include "dicom_toolkit/DicomPeer.h"
#include "dicom_toolkit/NetworkTimeouts.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitTag.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace station {

// A DICOM film printer's client (Basic Grayscale Print Management): one
// association with a film session; each printed image gets a film box of
// the chosen format, orientation and size with one image box, is printed and
// then the box is deleted. Blocks up to the network timeouts, so it runs on a
// worker thread. Every failure throws StationError: the network numbers
// 31101-31110, and 31111 when the printer answers a request with a failure
// status (the description names the request and the status).
class PrintClient {
public:
    PrintClient(DicomPeer peer, NetworkTimeouts timeouts);
    // An association still open is aborted.
    ~PrintClient();
    PrintClient(const PrintClient&) = delete;
    PrintClient& operator=(const PrintClient&) = delete;

    // The association and a film session of one copy.
    void open();
    bool isOpen() const { return bool(session_); }

    // Film box values for the films printed from now on.
    void setImageDisplayFormat(const QString& format) { displayFormat_ = format; }  // "STANDARD\1,1"
    void setFilmOrientation(const QString& orientation) { orientation_ = orientation; }  // "PORTRAIT", "LANDSCAPE"
    // Empty leaves the film size to the printer.
    void setFilmSizeId(const QString& filmSizeId) { filmSizeId_ = filmSizeId; }
    // Any further attribute of the film box, such as Magnification Type.
    void setFilmBoxAttribute(ToolkitTag tag, const QString& value);

    // One film with the image as displayed (window, rotation, flip, edge
    // enhancement), sent as 8-bit grey pixels; colour becomes its luminance.
    void printImage(const ToolkitImage& image);

    // Deletes the film session and releases the association.
    void close();

private:
    struct Session;

    DicomPeer peer_;
    NetworkTimeouts timeouts_;
    QString displayFormat_ = QStringLiteral("STANDARD\\1,1");
    QString orientation_ = QStringLiteral("PORTRAIT");
    QString filmSizeId_;
    QList<QPair<ToolkitTag, QString>> filmBoxAttributes_;
    std::unique_ptr<Session> session_;
};

}  // namespace station
