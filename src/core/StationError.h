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
        NetworkError = 31100,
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
