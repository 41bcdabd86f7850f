/*
 * Checks and describes a DICOM peer before it is used. describe() builds the "title at host:port"
 * text that check() puts into its error, and portNumber() turns a port read from the settings into
 * a number. check() stops at the first problem it finds and throws it.
 */
#include "dicom_toolkit/DicomPeer.h"

#include "core/StationError.h"

namespace station {

namespace {

bool validAeTitle(const QString& title)
{
    // A title made only of blanks counts as empty; the length counts QChars, so 17 characters fail
    // even if the last ones are blanks.
    if (title.trimmed().isEmpty() || title.size() > 16)
        return false;
    // Backslash is the DICOM value separator. The 0x20..0x7E window allows only printable ASCII,
    // so "Ü" or a tab makes the title invalid.
    for (const QChar c : title)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

}  // namespace

QString DicomPeer::describe() const
{
    return QStringLiteral("%1 at %2:%3").arg(calledAeTitle, host).arg(port);
}

void DicomPeer::check() const
{
    QString problem;
    // Only one problem is reported, tested in this order: host, port, called title, calling title.
    if (host.trimmed().isEmpty())
        problem = QStringLiteral("no address");
    else if (port < 1 || port > 65535)
        problem = QStringLiteral("port %1 is not 1 to 65535").arg(port);
    else if (!validAeTitle(calledAeTitle))
        problem = QStringLiteral("called AE title \"%1\" is not 1 to 16 printable characters").arg(calledAeTitle);
    else if (!validAeTitle(callingAeTitle))
        problem = QStringLiteral("calling AE title \"%1\" is not 1 to 16 printable characters").arg(callingAeTitle);
    if (!problem.isEmpty())
        throw StationError(StationError::InvalidPeer,
                           QStringLiteral("DICOM node %1 cannot be used: %2").arg(describe(), problem));
}

int DicomPeer::portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // For example, " 104 " gives 104, while "70000", "0" and "abc" all give 0.
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace station
