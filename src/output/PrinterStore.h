#pragma once

#include "core/SettingsStore.h"
#include "output/PrinterEntry.h"

#include <QStringList>

namespace station {

// The configured printers in the settings store: their names in list order
// as "Printers"/"KeyNames" (joined by ";") and the last one chosen as
// "Printers"/"LastUsed" in the main store; each printer's keys IP, Port, AET,
// FilmSize, Bit and Magnification in the section of its name in the sub-store
// "Plenex\Printers". Names are compared without case, as the store does.
class PrinterStore {
public:
    explicit PrinterStore(const SettingsStore& store)
        : store_(store), printers_(store.subStore(QStringLiteral("Plenex\\Printers")))
    {
    }

    // KeyNames in order; empty names (left by older versions) are skipped.
    QStringList names() const;
    void setNames(const QStringList& names) const;
    QString lastUsed() const;
    void setLastUsed(const QString& name) const;

    // A missing index reads as 0.
    PrinterEntry read(const QString& name) const;
    // The six keys under the entry's name.
    void write(const PrinterEntry& entry) const;
    // The printer's keys; the list is the caller's.
    void removeEntry(const QString& name) const;

    const SettingsStore& printerKeys() const { return printers_; }

private:
    const SettingsStore& store_;
    SettingsStore printers_;
};

}  // namespace station
