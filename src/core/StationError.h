#pragma once

#include <QString>
#include <exception>
#include <string>

namespace station {

// The one failure type of the station: a number and a description, as the
// error log and the "Error #n: text" boxes show them. Numbers follow the
// classic runtime numbering so that log readers recognise them.
class StationError : public std::exception {
public:
    enum Number : int {
        Explanatory = -1,
        InvalidCall = 5,
        Overflow = 6,
        OutOfMemory = 7,
        SubscriptOutOfRange = 9,
        TypeMismatch = 13,
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DeviceIoError = 57,
        FileAlreadyExists = 58,
        DiskFull = 61,
        InputPastEnd = 62,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        PathNotFound = 76,
        InvalidUseOfNull = 94,
        ObjectRequired = 424,
        DatabaseError = 3000,
        ToolkitError = 31000,
        // DICOM network failures; the description names the peer and the phase.
        NetworkError = 31100,             // any other network failure
        ConnectionRefused = 31101,        // nothing listens on the peer's port
        HostUnreachable = 31102,          // unknown host name, no route to the host
        ConnectTimeout = 31103,           // no TCP connection within the connect timeout
        AssociationTimeout = 31104,       // no answer to the association request in time
        DimseTimeout = 31105,             // no answer to a DIMSE request in time
        AssociationRejected = 31106,      // the peer rejected the association
        AssociationAborted = 31107,       // the peer aborted or closed the connection
        NoPresentationContext = 31108,    // the peer accepted none of the proposed contexts
        InvalidPeer = 31109,              // address, port or AE title of the node is not valid
        ListenFailed = 31110,             // the storage service cannot listen on its port
        FailureStatus = 31111,            // the peer answered with a failure status
    };

    StationError(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toStdString()) {}

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

}  // namespace station
