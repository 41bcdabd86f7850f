/*
 * Drives one SANE scanner through its device handle: the constructor opens it by name or as the
 * first device the manager lists, and the destructor closes it. Options are found by name through
 * their descriptors and read into QVariant values. Before an option is written, a number is
 * snapped to the scanner's range or list and a string is matched to its offered values. The scan
 * area is read from the range limits of the four corner options and set through the same options.
 * acquireImage starts the scan, reads each frame in chunks into a DibAssembler until the last
 * frame, and returns the packed picture.
 */
#include "acquisition/SaneSource.h"

#include "acquisition/DibAssembler.h"

#include <QThread>
#include <cmath>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

namespace station {

namespace {

// Converts the stored handle back to SANE's handle type.
SANE_Handle handleOf(void* h) { return static_cast<SANE_Handle>(h); }

// A null C string becomes a null QString.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Idles the scanner when a scan ends by any road.
struct ScanInProgress {
    SANE_Handle handle;
    // sane_cancel runs on every exit from acquireImage, normal or thrown, so the device is idled
    // before the next sane_start.
    ~ScanInProgress() { sane_cancel(handle); }
};

// Moves a requested number to the nearest value the option allows. Range: clamp, then round to a
// whole step counted from the minimum; with min 0, max 100 and step 5, 12.4 becomes 10. Word list:
// the nearest entry, the earlier one on a tie; with entries 75, 150 and 300, 200 becomes 150.
// Without a constraint v is returned unchanged.
double snapToConstraint(const SANE_Option_Descriptor& d, double v)
{
    const bool fixed = d.type == SANE_TYPE_FIXED;
    // Fixed values are SANE fixed-point words and are unfixed to doubles; integers are taken as
    // they are.
    auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        const double lo = number(d.constraint.range->min);
        const double hi = number(d.constraint.range->max);
        const double quant = number(d.constraint.range->quant);
        v = std::clamp(v, lo, hi);
        if (quant > 0)
            v = std::clamp(lo + std::round((v - lo) / quant) * quant, lo, hi);
    } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list
               && d.constraint.word_list[0] > 0) {
        // word_list[0] holds the count, so the entries are 1 through word_list[0].
        double best = number(d.constraint.word_list[1]);
        for (SANE_Word i = 1; i <= d.constraint.word_list[0]; ++i) {
            const double candidate = number(d.constraint.word_list[i]);
            if (std::abs(candidate - v) < std::abs(best - v))
                best = candidate;
        }
        v = best;
    }
    return v;
}

ScannerOption::Type typeOf(SANE_Value_Type t)
{
    switch (t) {
    case SANE_TYPE_BOOL: return ScannerOption::Type::Bool;
    case SANE_TYPE_INT: return ScannerOption::Type::Int;
    case SANE_TYPE_FIXED: return ScannerOption::Type::Fixed;
    case SANE_TYPE_STRING: return ScannerOption::Type::String;
    case SANE_TYPE_BUTTON: return ScannerOption::Type::Button;
    case SANE_TYPE_GROUP: return ScannerOption::Type::Group;
    }
    // A value type outside the switch is treated as a group, which valueAt reads as no value and
    // setOption refuses.
    return ScannerOption::Type::Group;
}

DibAssembler::Format formatOf(SANE_Frame f)
{
    switch (f) {
    case SANE_FRAME_GRAY: return DibAssembler::Format::Grey;
    case SANE_FRAME_RGB: return DibAssembler::Format::Rgb;
    case SANE_FRAME_RED: return DibAssembler::Format::Red;
    case SANE_FRAME_GREEN: return DibAssembler::Format::Green;
    case SANE_FRAME_BLUE: return DibAssembler::Format::Blue;
    }
    // Any other frame kind cannot be assembled, so the scan stops here.
    throw StationError(StationError::InvalidCall, QStringLiteral("The scanner delivers a picture format the station does not know (%1)").arg(int(f)));
}

}  // namespace

SaneSource::SaneSource(const SaneSourceManager& manager, const QString& deviceName)
{
    QString name = deviceName;
    // An empty name takes the first device the manager lists; having no device at all is an error.
    if (name.isEmpty()) {
        const QList<ScannerDevice> devices = manager.devices();
        if (devices.isEmpty())
            throw StationError(StationError::DeviceIoError, QStringLiteral("No scanner found"));
        name = devices.first().name;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        throw SaneSourceManager::error(status, QStringLiteral("The scanner \"%1\" cannot be opened").arg(name));
    // The handle is stored only after sane_open succeeded.
    handle_ = handle;
}

SaneSource::~SaneSource() { sane_close(handleOf(handle_)); }

int SaneSource::indexOf(const QString& name) const
{
    const QByteArray key = name.toUtf8();
    // Option 0 must be an integer whose value is the option count; otherwise, or when it cannot be
    // read, options stays 0 and nothing is found.
    const SANE_Option_Descriptor* count = sane_get_option_descriptor(handleOf(handle_), 0);
    SANE_Int options = 0;
    if (count && count->type == SANE_TYPE_INT
        && sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &options, nullptr) != SANE_STATUS_GOOD)
        options = 0;
    for (SANE_Int i = 1; i < options; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
        // Groups are skipped so that a group title never matches; the result is never 0, which is
        // why callers test index > 0.
        if (d && d->name && key == d->name && d->type != SANE_TYPE_GROUP)
            return i;
    }
    return -1;
}

bool SaneSource::hasOption(const QString& name) const { return indexOf(name) > 0; }

QVariant SaneSource::valueAt(int index) const
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), index);
    // Groups, buttons, inactive options and options without storage have no value.
    if (!d || d->type == SANE_TYPE_GROUP || d->type == SANE_TYPE_BUTTON || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // One byte more than the option's size, zeroed, so a string value always ends in a NUL.
    std::vector<char> buffer(std::size_t(d->size) + 1, 0);
    if (sane_control_option(handleOf(handle_), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word word = 0;
    // Only the first word is read, so an array option yields its first element.
    if (d->type != SANE_TYPE_STRING)
        std::memcpy(&word, buffer.data(), sizeof word);
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(word);
    case SANE_TYPE_INT: return int(word);
    case SANE_TYPE_FIXED: return SANE_UNFIX(word);
    case SANE_TYPE_STRING: return QString::fromUtf8(buffer.data());
    default: return {};
    }
}

QVariant SaneSource::optionValue(const QString& name) const
{
    const int index = indexOf(name);
    if (index <= 0)
        throw StationError(StationError::InvalidCall, QStringLiteral("The scanner has no option \"%1\"").arg(name));
    return valueAt(index);
}

QList<ScannerOption> SaneSource::options() const
{
    QList<ScannerOption> list;
    SANE_Int count = 0;
    if (sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return list;
    QString group;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
        if (!d)
            continue;
        ScannerOption o;
        o.type = typeOf(d->type);
        o.name = text(d->name);
        o.title = text(d->title);
        o.description = text(d->desc);
        if (o.type == ScannerOption::Type::Group)
            group = o.title;
        o.group = group;
        // Units beyond the enum's last known value are clamped to it.
        o.unit = ScannerOption::Unit(std::clamp(int(d->unit), 0, int(ScannerOption::Unit::Microsecond)));
        // Integer and fixed options of several words are arrays; their element count is size
        // divided by the word size, at least 1.
        o.valueCount = (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size > 0
                           ? std::max(1, int(d->size / sizeof(SANE_Word)))
                           : 1;
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.advanced = d->cap & SANE_CAP_ADVANCED;
        const bool fixed = d->type == SANE_TYPE_FIXED;
        auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            o.constraint = ScannerOption::Constraint::Range;
            o.minimum = number(d->constraint.range->min);
            o.maximum = number(d->constraint.range->max);
            o.step = number(d->constraint.range->quant);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            o.constraint = ScannerOption::Constraint::List;
            for (SANE_Word k = 1; k <= d->constraint.word_list[0]; ++k)
                o.allowed.append(fixed ? QVariant(number(d->constraint.word_list[k])) : QVariant(int(d->constraint.word_list[k])));
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            o.constraint = ScannerOption::Constraint::List;
            for (int k = 0; d->constraint.string_list[k]; ++k)
                o.allowed.append(text(d->constraint.string_list[k]));
        }
        // Arrays get no value, since valueAt reads only the first element.
        if (o.valueCount == 1)
            o.value = valueAt(i);
        list.append(o);
    }
    return list;
}

void SaneSource::setOption(const QString& name, const QVariant& value)
{
    const int index = indexOf(name);
    if (index <= 0)
        throw StationError(StationError::InvalidCall, QStringLiteral("The scanner has no option \"%1\"").arg(name));
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), index);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        throw StationError(StationError::InvalidCall, QStringLiteral("The scanner's option \"%1\" cannot be set now").arg(name));

    // At least one word plus a zero byte, so a bool, and a string with its NUL, fit even when size
    // is small.
    std::vector<char> buffer(std::size_t(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) + 1, 0);
    void* data = buffer.data();
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        const SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        std::memcpy(data, &w, sizeof w);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double v = snapToConstraint(*d, value.toDouble(&ok));
        // A value that is not a number, or that snaps to something not finite, is refused.
        if (!ok || !std::isfinite(v))
            throw StationError(StationError::TypeMismatch, QStringLiteral("Type mismatch: %1 = %2").arg(name, value.toString()));
        // Fixed values are converted to SANE fixed point and integers are rounded to the nearest,
        // so 2.5 becomes 3.
        const SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_Word(SANE_FIX(v)) : SANE_Word(std::lround(v));
        // An array option takes the value for each of its elements.
        for (std::size_t at = 0; at + sizeof w <= std::size_t(d->size); at += sizeof w)
            std::memcpy(buffer.data() + at, &w, sizeof w);
        break;
    }
    case SANE_TYPE_STRING: {
        QString chosen = value.toString();
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            QString match;
            // Matching ignores case but stores the scanner's own spelling; the last matching entry
            // wins.
            for (int k = 0; d->constraint.string_list[k]; ++k)
                if (text(d->constraint.string_list[k]).compare(chosen, Qt::CaseInsensitive) == 0)
                    match = text(d->constraint.string_list[k]);
            if (match.isEmpty())
                throw StationError(StationError::InvalidCall,
                                   QStringLiteral("The scanner does not offer \"%1\" for \"%2\"").arg(chosen, name));
            chosen = match;
        }
        const QByteArray bytes = chosen.toUtf8();
        // size counts the terminating NUL, so the bytes must be shorter than it.
        if (bytes.size() >= d->size)
            throw StationError(StationError::InvalidCall, QStringLiteral("\"%1\" is too long for \"%2\"").arg(chosen, name));
        std::memcpy(data, bytes.constData(), std::size_t(bytes.size()));
        break;
    }
    case SANE_TYPE_BUTTON:
        // A button is pressed with no value.
        data = nullptr;
        break;
    case SANE_TYPE_GROUP:
        throw StationError(StationError::InvalidCall, QStringLiteral("\"%1\" is a group, not an option").arg(name));
    }
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(handleOf(handle_), index, SANE_ACTION_SET_VALUE, data, &info);
    if (status != SANE_STATUS_GOOD)
        throw SaneSourceManager::error(status, QStringLiteral("The scanner refused %1 = %2").arg(name, value.toString()));
}

std::optional<QRectF> SaneSource::physicalArea() const
{
    // Top-left corners use their ranges' minima and bottom-right corners their maxima, giving the
    // largest area the scanner offers, in the options' own units.
    const char* names[] = {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y};
    double edges[4];
    for (int k = 0; k < 4; ++k) {
        const int index = indexOf(QString::fromLatin1(names[k]));
        const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handleOf(handle_), index) : nullptr;
        // Any corner option that is missing or not range-constrained leaves the area unknown.
        if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range)
            return std::nullopt;
        const SANE_Word w = k < 2 ? d->constraint.range->min : d->constraint.range->max;
        edges[k] = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
    }
    return QRectF(QPointF(edges[0], edges[1]), QPointF(edges[2], edges[3]));
}

void SaneSource::setScanArea(const QRectF& area)
{
    // Each corner goes through setOption, so it is snapped to the scanner's limits; a refusal
    // stops the call after the corners already set.
    setOption(QStringLiteral(SANE_NAME_SCAN_TL_X), area.left());
    setOption(QStringLiteral(SANE_NAME_SCAN_TL_Y), area.top());
    setOption(QStringLiteral(SANE_NAME_SCAN_BR_X), area.right());
    setOption(QStringLiteral(SANE_NAME_SCAN_BR_Y), area.bottom());
}

QByteArray SaneSource::acquireImage(const std::atomic_bool& cancel)
{
    SANE_Handle handle = handleOf(handle_);
    double dpi = 0;
    // The resolution, when the scanner offers it, is passed on to the packed picture; otherwise 0
    // is passed.
    if (const int index = indexOf(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)); index > 0)
        dpi = valueAt(index).toDouble();

    DibAssembler image;
    ScanInProgress scan{handle};
    // Reads are made in 64 KiB chunks.
    std::vector<SANE_Byte> chunk(1 << 16);
    // One pass per frame: a colour scanner may deliver red, green and blue as separate frames,
    // each begun with its own sane_start, until one is marked last.
    for (;;) {
        SANE_Status status = sane_start(handle);
        if (status != SANE_STATUS_GOOD)
            throw SaneSourceManager::error(status, QStringLiteral("The scan cannot start"));
        SANE_Parameters p{};
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD)
            throw SaneSourceManager::error(status, QStringLiteral("The scanner does not describe its picture"));
        DibAssembler::Frame frame{formatOf(p.format), p.pixels_per_line, p.lines, p.depth, p.bytes_per_line};
        // The frame's format and sizes are checked before any data is read.
        DibAssembler::checkFrame(frame);

        QByteArray data;
        // lines is -1 when the scanner does not know the height, and then no size is expected.
        // Example: 1000 lines of 2550 bytes expect 2,550,000 bytes.
        const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
        if (expected > 0)
            data.reserve(expected);
        int idleReads = 0;
        for (;;) {
            // The cancel flag is checked before each read; after the throw, ScanInProgress cancels
            // the scan.
            if (cancel)
                throw StationError(StationError::Explanatory, QStringLiteral("The scan was cancelled"));
            SANE_Int length = 0;
            status = sane_read(handle, chunk.data(), SANE_Int(chunk.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                throw SaneSourceManager::error(status, QStringLiteral("The scan broke off"));
            if (length <= 0) {
                // A scanner warming up may answer with nothing for a while.
                if (++idleReads > 60000)
                    throw StationError(StationError::DeviceIoError, QStringLiteral("The scanner stopped delivering"));
                QThread::msleep(1);
                continue;
            }
            idleReads = 0;
            // The total is checked before appending, so no frame grows past
            // DibAssembler::MaxImageBytes.
            if (qint64(data.size()) + length > DibAssembler::MaxImageBytes)
                throw StationError(StationError::OutOfMemory, QStringLiteral("The scanned picture is larger than the station accepts"));
            data.append(reinterpret_cast<const char*>(chunk.data()), length);
        }
        // A frame of known height that ends short is an error; extra bytes are kept.
        if (expected > 0 && data.size() < expected)
            throw StationError(StationError::DeviceIoError,
                               QStringLiteral("The scanner delivered %1 of %2 bytes").arg(data.size()).arg(expected));
        if (frame.lines <= 0)
            frame.lines = p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0;
        image.addFrame(frame, data);
        if (p.last_frame)
            break;
    }
    // All frames are combined and packed with the resolution read before the scan.
    return image.packedDib(dpi);
}

}  // namespace station
