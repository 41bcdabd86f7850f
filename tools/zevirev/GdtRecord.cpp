/*
 * Parses a byte buffer line by line into field and content pairs. Each line must have a
 * three-digit length, a CR LF exactly at its end, a four-digit field number and no control
 * characters. Parsing stops at the end of the buffer or where only Ctrl-Z bytes remain. The
 * record-level rules follow the loop: 8000 first and only once, a known set in 9206, and 8100
 * equal to the summed line lengths. Every content is then trial-decoded, so text() later meets no
 * undecodable bytes.
 */
#include "GdtRecord.h"

#include "GdtCharset.h"
#include "core/StationError.h"

namespace station::gdt {

namespace {
[[noreturn]] void malformed(const QString& reason)
{
    throw StationError(StationError::TypeMismatch, reason);
}

bool digitsOnly(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    for (char c : bytes)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// DOS writers may end a file with Ctrl-Z.
bool onlyEndOfFileMarks(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i)
        if (bytes[i] != '\x1a')
            return false;
    return true;
}

// For example, "01380006302" plus CR LF has length 013: 3 length digits, 4 field digits, 4 content
// bytes and 2 for CR LF.
constexpr qsizetype MinimumLine = 9;  // lll + ffff + CR LF
}  // namespace

GdtRecord GdtRecord::parse(const QByteArray& bytes)
{
    GdtRecord record;
    qsizetype pos = 0;
    int lineNumber = 0;
    qsizetype recordLength = 0;
    // A Ctrl-Z before real data is not skipped. It fails the length-digit or control-character
    // check instead.
    while (pos < bytes.size() && !onlyEndOfFileMarks(bytes, pos)) {
        ++lineNumber;
        const QString where = QStringLiteral("line %1: ").arg(lineNumber);
        if (bytes.size() - pos < MinimumLine)
            malformed(where + QStringLiteral("shorter than a field"));
        const QByteArray lengthText = bytes.mid(pos, 3);
        if (!digitsOnly(lengthText))
            malformed(where + QStringLiteral("the line length \"%1\" is not three digits").arg(QString::fromLatin1(lengthText)));
        const qsizetype length = lengthText.toInt();
        if (length < MinimumLine || pos + length > bytes.size())
            malformed(where + QStringLiteral("the line length %1 does not fit the file").arg(length));
        const QByteArray line = bytes.mid(pos, length);
        // The first LF must be the last byte and the first CR the one before it, so a stated
        // length that stops inside a longer line is rejected.
        if (!line.endsWith("\r\n") || line.indexOf('\n') != length - 1 || line.indexOf('\r') != length - 2)
            malformed(where + QStringLiteral("the line length %1 does not end at CR LF").arg(length));
        const QByteArray fieldText = line.mid(3, 4);
        if (!digitsOnly(fieldText))
            malformed(where + QStringLiteral("the field number \"%1\" is not four digits").arg(QString::fromLatin1(fieldText)));
        const int field = fieldText.toInt();
        // Content is the length minus the 9 framing bytes, 4 in the example above. It may be
        // empty.
        const QByteArray content = line.mid(7, length - MinimumLine);
        // The unsigned cast lets bytes from 0x80 upward pass here, since they may be letters in
        // code page 437 or 8859. Only 0x00 to 0x1F are refused.
        for (char c : content)
            if (static_cast<unsigned char>(c) < 0x20)
                malformed(where + QStringLiteral("control character in field %1").arg(field));
        if (lineNumber == 1 && field != RecordType)
            malformed(QStringLiteral("the record does not start with field 8000"));
        if (lineNumber > 1 && field == RecordType)
            malformed(where + QStringLiteral("a second record in the file"));
        record.lines_.append(Line{field, content});
        // The sum includes the 8100 line itself, matching what the record declares.
        recordLength += length;
        pos += length;
    }
    if (record.lines_.isEmpty())
        malformed(QStringLiteral("the file holds no record"));

    // Without 9206 the record keeps the default set 2.
    if (record.has(CharacterSet)) {
        bool ok = false;
        const int code = record.text(CharacterSet).toInt(&ok);
        if (!ok || !GdtCharset::isKnown(code))
            malformed(QStringLiteral("unknown character set \"%1\" in field 9206").arg(record.text(CharacterSet)));
        record.characterSet_ = code;
    }
    // The declared length catches a record cut off at a line end.
    if (record.has(RecordLength)) {
        bool ok = false;
        const qsizetype declared = record.text(RecordLength).toLongLong(&ok);
        // Both the value and the sum count whole lines with CR LF. For lines of 13, 14 and 15
        // bytes, 8100 must read 42.
        if (!ok || declared != recordLength)
            malformed(QStringLiteral("record length %1 in field 8100, but the lines hold %2 bytes")
                          .arg(record.text(RecordLength))
                          .arg(recordLength));
    }
    // Every text must decode before anything of the record is used.
    for (const Line& line : record.lines_) {
        try {
            GdtCharset::decode(line.content, record.characterSet_);
        } catch (const StationError& e) {
            malformed(QStringLiteral("field %1: %2").arg(line.field).arg(e.description()));
        }
    }
    return record;
}

bool GdtRecord::has(int field) const
{
    for (const Line& line : lines_)
        if (line.field == field)
            return true;
    return false;
}

QString GdtRecord::text(int field) const
{
    for (const Line& line : lines_) {
        if (line.field != field)
            continue;
        // Structural fields are digits; they are read before the character set is known.
        if (field == CharacterSet || field == RecordLength || field == RecordType)
            return QString::fromLatin1(line.content).trimmed();
        return GdtCharset::decode(line.content, characterSet_).trimmed();
    }
    return {};
}

}  // namespace station::gdt
