/*
 * Decodes a GDT record's bytes into a QString according to the record's character-set code. Code 1
 * goes through an in-code 7-bit table, while codes 2 and 3 go through iconv from code page 437 and
 * ISO 8859-15. Bytes that do not fit the chosen set, and any unknown code, raise StationError.
 */
#include "GdtCharset.h"

#include "core/StationError.h"

#include <cerrno>
#include <iconv.h>

namespace station::gdt {

namespace {
// Any byte above 0x7F is refused; eight ASCII punctuation positions are replaced by other
// characters, and every other byte is taken as plain ASCII.
QString germanSevenBit(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b > 0x7F)
            throw StationError(StationError::TypeMismatch,
                               QStringLiteral("byte 0x%1 in a 7-bit record").arg(b, 2, 16, QLatin1Char('0')));
        switch (b) {
        case '@': text += QChar(0x00A7); break;
        case '[': text += QChar(0x00C4); break;
        case '\\': text += QChar(0x00D6); break;
        case ']': text += QChar(0x00DC); break;
        case '{': text += QChar(0x00E4); break;
        case '|': text += QChar(0x00F6); break;
        case '}': text += QChar(0x00FC); break;
        case '~': text += QChar(0x00DF); break;
        default: text += QLatin1Char(char(b));
        }
    }
    return text;
}

// glibc's converters; every byte of code page 437 and ISO 8859-15 maps to
// one character, so the output needs at most four bytes per input byte.
QString throughIconv(const QByteArray& bytes, const char* from)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw StationError(StationError::ToolkitError, QStringLiteral("no converter for %1").arg(QLatin1String(from)));
    // A copy, because iconv advances a non-const input pointer.
    QByteArray in = bytes;
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // One call converts the whole input.
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // errno is saved before iconv_close, which may change it.
    const int error = errno;
    iconv_close(cd);
    if (done == size_t(-1))
        throw StationError(StationError::TypeMismatch,
                           QStringLiteral("text not in %1 (%2)").arg(QLatin1String(from)).arg(error));
    // The unused tail of the buffer, outLeft bytes long, is cut off before decoding.
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}
}  // namespace

QString GdtCharset::decode(const QByteArray& bytes, int code)
{
    switch (code) {
    case 1:
        return germanSevenBit(bytes);
    case 2:
        return throughIconv(bytes, "CP437");
    case 3:
        return throughIconv(bytes, "ISO-8859-15");
    // An unknown code is reported as InvalidCall, apart from the TypeMismatch of text that fails
    // to decode.
    default:
        throw StationError(StationError::InvalidCall, QStringLiteral("unknown character set %1").arg(code));
    }
}

}  // namespace station::gdt
