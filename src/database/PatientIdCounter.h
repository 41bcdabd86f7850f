#pragma once

#include <QString>

namespace station {

// The sequential patient number kept in AppFolder/PatID.txt: the number the
// patient dialog proposes as the ID of the next new patient. It is a 16-bit
// number, so 32767 is the last one that can be handed out.
class PatientIdCounter {
public:
    static constexpr int Largest = 32767;

    explicit PatientIdCounter(QString filePath) : path_(std::move(filePath)) {}

    // Reads the file's numbers one after the other; the last one counts.
    // False when the file does not exist. Throws StationError (Overflow for a
    // number beyond 16 bits, TypeMismatch for a text that is no number).
    bool load();
    bool fileExists() const;
    int value() const { return value_; }
    bool canAdvance() const { return value_ < Largest; }
    // The next number, written to the file when it exists. Throws StationError
    // Overflow at the last number, and when the file cannot be written.
    void advance();

private:
    QString path_;
    int value_ = 0;
};

}  // namespace station
