#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace station::gdt {

// One GDT record as the practice system writes it: lines "lllffff<content>"
// ending in CR LF, where lll is the length of the whole line (CR LF
// included) and ffff the field number. Field 9206 names the character set of
// every text in the record. parse() accepts exactly one well-formed record
// and throws StationError naming the first fault otherwise.
class GdtRecord {
public:
    enum Field : int {
        PatientNumber = 3000,
        LastName = 3101,
        FirstName = 3102,
        BirthDate = 3103,
        Sex = 3110,
        SavedDate = 6200,
        SavedTime = 6201,
        Comment = 6227,
        RecordType = 8000,
        RecordLength = 8100,
        RequestIdent = 8310,
        ProcedureField = 8402,
        TestDescription = 8411,
        CharacterSet = 9206,
    };

    // What record type 6302 asks for: a new examination.
    static constexpr const char* NewExaminationRequest = "6302";

    static GdtRecord parse(const QByteArray& bytes);

    QString recordType() const { return text(RecordType); }
    bool has(int field) const;
    // The first occurrence's content, decoded and without surrounding blanks;
    // "" when the field is absent.
    QString text(int field) const;

private:
    struct Line {
        int field;
        QByteArray content;
    };

    QList<Line> lines_;
    int characterSet_ = 2;
};

}  // namespace station::gdt
