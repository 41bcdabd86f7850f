/*
 * Reads and writes the printer list and each printer's settings through two settings stores. The
 * ";"-joined list of names and the last-used name sit in the main store's "Printers" section,
 * while each printer's six fields sit in a section named after it in the sub-store. The list and
 * the sections are kept apart, so callers must keep them in step: write() and removeEntry() touch
 * only one printer's keys, and setNames() only the order and membership of the list.
 */
#include "output/PrinterStore.h"

namespace station {

namespace {
const QString Section = QStringLiteral("Printers");

// Trims and parses the text as a decimal int; text that does not parse, such as "" or "2x",
// becomes 0, while "-1" stays -1 and then yields an empty text from the entry's value lists.
int indexFrom(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
}  // namespace

QStringList PrinterStore::names() const
{
    QStringList names;
    // Splitting "A;;B" gives "A", "" and "B"; the blank piece is dropped, so an empty KeyNames
    // yields an empty list rather than one blank name.
    for (const QString& name : store_.text(Section, QStringLiteral("KeyNames"), QString()).split(QLatin1Char(';'))) {
        if (!name.trimmed().isEmpty())
            names << name;
    }
    return names;
}

void PrinterStore::setNames(const QStringList& names) const
{
    // A name containing ";" would come back from names() as two names, which is why isUsableName()
    // rejects such names.
    store_.setText(Section, QStringLiteral("KeyNames"), names.join(QLatin1Char(';')));
}

QString PrinterStore::lastUsed() const { return store_.text(Section, QStringLiteral("LastUsed"), QString()); }

void PrinterStore::setLastUsed(const QString& name) const { store_.setText(Section, QStringLiteral("LastUsed"), name); }

PrinterEntry PrinterStore::read(const QString& name) const
{
    PrinterEntry entry;
    entry.name = name;
    entry.ip = printers_.text(name, QStringLiteral("IP"), QString());
    entry.port = printers_.text(name, QStringLiteral("Port"), QString());
    entry.aeTitle = printers_.text(name, QStringLiteral("AET"), QString());
    entry.filmSize = indexFrom(printers_.text(name, QStringLiteral("FilmSize"), QStringLiteral("0")));
    entry.bitDepth = indexFrom(printers_.text(name, QStringLiteral("Bit"), QStringLiteral("0")));
    entry.magnification = indexFrom(printers_.text(name, QStringLiteral("Magnification"), QStringLiteral("0")));
    return entry;
}

void PrinterStore::write(const PrinterEntry& entry) const
{
    printers_.setText(entry.name, QStringLiteral("IP"), entry.ip);
    printers_.setText(entry.name, QStringLiteral("Port"), entry.port);
    printers_.setText(entry.name, QStringLiteral("AET"), entry.aeTitle);
    // Indices are stored as decimal text, which indexFrom() parses back when the entry is read.
    printers_.setText(entry.name, QStringLiteral("FilmSize"), QString::number(entry.filmSize));
    printers_.setText(entry.name, QStringLiteral("Bit"), QString::number(entry.bitDepth));
    printers_.setText(entry.name, QStringLiteral("Magnification"), QString::number(entry.magnification));
}

void PrinterStore::removeEntry(const QString& name) const { printers_.removeSection(name); }

}  // namespace station
