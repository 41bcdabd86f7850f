#pragma once

#include "acquisition/SaneSourceManager.h"
#include "acquisition/ScannerOption.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <atomic>
#include <optional>

namespace station {

// One scanner, open for the length of one operation: opened when
// constructed, closed when destroyed (inside the manager's lifetime). Every
// failure throws StationError; a scan that fails leaves the scanner idle.
class SaneSource {
public:
    // Opens the named scanner; "" opens the first one the library finds,
    // as a scanner that was never chosen should still scan.
    SaneSource(const SaneSourceManager& manager, const QString& deviceName);
    ~SaneSource();
    SaneSource(const SaneSource&) = delete;
    SaneSource& operator=(const SaneSource&) = delete;

    // Every option with its current value, in the scanner's order.
    QList<ScannerOption> options() const;
    bool hasOption(const QString& name) const;
    QVariant optionValue(const QString& name) const;
    // Sets an option. A number the scanner does not offer becomes the
    // nearest one it does (the scanner may round it once more); a text must
    // be one the scanner lists (letter case aside). A button is pressed.
    void setOption(const QString& name, const QVariant& value);

    // The area the scanner can cover, in its own units (usually mm), or
    // nothing when it has no adjustable area (a camera scans what it sees).
    std::optional<QRectF> physicalArea() const;
    // Sets the area to scan: left, top, right, bottom.
    void setScanArea(const QRectF& area);

    // Scans one image and returns it as a packed device-independent bitmap
    // (header, palette, bottom-up rows), stamped with the scanner's
    // resolution. cancel is looked at between reads. The scanner is idle
    // afterwards whatever happened.
    QByteArray acquireImage(const std::atomic_bool& cancel);

private:
    int indexOf(const QString& name) const;
    QVariant valueAt(int index) const;

    void* handle_ = nullptr;
};

}  // namespace station
