/*
 * Builds what the query tests talk to: a station appointments database filled by SQL statements, a
 * wlmscpfs worklist node and a dcmqrscp query partner. Both nodes turn each record into a textual
 * DICOM dump with the local Dump helper, convert it with dump2dcm, and only then start their
 * PeerProcess, so every file exists before the server reads its folder. Each node declares its
 * QTemporaryDir before the process member, so the process is destroyed first and the folder after
 * it. Record numbers start at 1 and feed both the file names and the UIDs, which keeps them
 * distinct within one node.
 */
#include "support/QueryPeers.h"

#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace station::test {

namespace {
// Collects dump2dcm input as text; nothing reaches the disk until writeAs.
class Dump {
public:
    // Each line reads like "(0010,0020) LO [P-1]": tag and VR, then the value in brackets. An
    // empty value gives "[]", so the attribute is present but empty.
    void line(const char* tagAndVr, const QByteArray& value) { text_ += QByteArray(tagAndVr) + " [" + value + "]\n"; }
    // Text goes in as is, for sequence and item markers that carry no bracketed value.
    void raw(const char* text) { text_ += text; }
    // Writes the dump beside the target and turns it into the DICOM file.
    void writeAs(const QString& target) const
    {
        // The dump sits beside the target with ".dump" appended and is removed after the
        // conversion, so only the DICOM file stays in the folder.
        const QString dumpPath = target + ".dump";
        QFile f(dumpPath);
        f.open(QIODevice::WriteOnly);
        f.write(text_);
        f.close();
        // QProcess::execute blocks until dump2dcm exits, so the target is written before the dump
        // is removed and before any server is started on the folder.
        QProcess::execute("dump2dcm", {"--write-xfer-little", dumpPath, target});
        QFile::remove(dumpPath);
    }

private:
    QByteArray text_;
};

// With "ISO_IR 192" the text goes out as UTF-8; any other value, "" included, uses
// QString::toLatin1, which turns characters outside Latin-1 into '?'.
QByteArray encoded(const QString& text, const char* characterSet)
{
    return QByteArray(characterSet) == "ISO_IR 192" ? text.toUtf8() : text.toLatin1();
}
}  // namespace

// Starts from a copy of the built station's worklist.dat so the schema is in place, then runs the
// statements in the given order. QFile::copy leaves an existing file untouched, so a second call
// on the same folder adds to the earlier rows.
QString localAppointments(const QString& appFolder, const QStringList& statements)
{
    const QString path = appFolder + "/gdt/worklist.dat";
    QDir().mkpath(appFolder + "/gdt");
    QFile::copy(builtStationFolder() + "/gdt/worklist.dat", path);
    // Owner read and write let SQLite add the rows whatever mode the copy carried over.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The inner block destroys db and q before removeDatabase, because Qt warns and keeps the
        // connection while a QSqlDatabase for that name is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "appointments-writer");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // A failing statement is reported by gtest with its SQL text, and the loop goes on with
        // the rest.
        for (const QString& sql : statements)
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("appointments-writer");
    return path;
}

// Lays out the wlmscpfs data folder: a subfolder named after AeTitle, an empty lockfile in it, and
// one .wl file per step, numbered from 1 in the order given.
WorklistNode::WorklistNode(const std::vector<ScheduledStep>& steps)
{
    QDir().mkpath(dir_.path() + "/" + AeTitle);
    // The temporary QFile creates the empty lockfile and closes it at the end of the statement.
    QFile(dir_.path() + "/" + AeTitle + "/lockfile").open(QIODevice::WriteOnly);
    int n = 0;
    for (const ScheduledStep& s : steps)
        write(s, ++n);
    // Quiet: the node warns for every record it returns, and a pipe that
    // nobody reads would block it after a few queries.
    node_ = std::make_unique<PeerProcess>("wlmscpfs", QStringList{"--quiet", "--keep-char-set", "-dfp", dir_.path()});
}

// One worklist record: patient attributes, then a scheduled step sequence with a single item, then
// the requested procedure attributes. Optional fields are left out when their text is "" (first
// character NUL). Step 2, for example, gets a study UID ending in ".2", step ID SPS2, procedure ID
// RP2 and the file WLNODE/2.wl.
void WorklistNode::write(const ScheduledStep& s, int n)
{
    Dump d;
    if (*s.characterSet)
        d.line("(0008,0005) CS", s.characterSet);
    if (*s.accession)
        d.line("(0008,0050) SH", s.accession);
    // The name is encoded to match the character set written above, so the stored bytes agree with
    // it.
    d.line("(0010,0010) PN", encoded(s.name, s.characterSet));
    d.line("(0010,0020) LO", s.patientId);
    if (*s.birthDate)
        d.line("(0010,0030) DA", s.birthDate);
    if (*s.sex)
        d.line("(0010,0040) CS", s.sex);
    d.line("(0020,000d) UI", "1.2.826.0.1.3680043.2.1143." + QByteArray::number(n));
    // Opens the sequence and its one item; the lines up to the delimitation markers below become
    // attributes of that item.
    d.raw("(0040,0100) SQ (Sequence with explicit length #=1)\n(fffe,e000) na (Item with explicit length #=1)\n");
    d.line("(0008,0060) CS", s.modality);
    d.line("(0040,0001) AE", s.aeTitle);
    // 7 March 2024 becomes "20240307".
    d.line("(0040,0002) DA", s.date.toString("yyyyMMdd").toLatin1());
    d.line("(0040,0003) TM", s.time);
    d.line("(0040,0006) PN", "");
    d.line("(0040,0007) LO", "Plain film");
    d.line("(0040,0009) SH", "SPS" + QByteArray::number(n));
    d.line("(0040,0010) SH", "ROOM2");
    d.raw("(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n");
    d.line("(0032,1060) LO", "X-ray");
    d.line("(0040,1001) SH", "RP" + QByteArray::number(n));
    d.writeAs(dir_.path() + QString("/%1/%2.wl").arg(AeTitle).arg(n));
}

// Writes one image per patient into db, indexes them, writes a dcmqrscp configuration whose AE
// table maps AeTitle to that folder, and starts the server on it.
QueryPartner::QueryPartner(const std::vector<StoredPatient>& patients)
{
    const QString db = dir_.path() + "/db";
    QDir().mkpath(db);
    QStringList files;
    int n = 0;
    for (const StoredPatient& p : patients)
        files << image(p, ++n);
    // dcmqridx runs once with the database folder followed by every file, after all of them are
    // written.
    QProcess::execute("dcmqridx", QStringList{db} + files);
    const QString config = dir_.path() + "/dcmqrscp.cfg";
    QFile f(config);
    f.open(QIODevice::WriteOnly);
    f.write("NetworkTCPPort = 104\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
            "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
            "AETable BEGIN\n" + QByteArray(AeTitle) + " " + db.toUtf8() + " RW (100, 64mb) ANY\nAETable END\n");
    f.close();
    // One process per association: in single-process mode this dcmqrscp
    // ends after a verification.
    partner_ = std::make_unique<PeerProcess>("dcmqrscp", QStringList{"--quiet", "-c", config});
}

QString QueryPartner::image(const StoredPatient& p, int n)
{
    Dump d;
    const QByteArray uid = "1.2.826.0.1.3680043.2.1143.7." + QByteArray::number(n);
    d.line("(0008,0005) CS", p.characterSet);
    d.line("(0008,0016) UI", "1.2.840.10008.5.1.4.1.1.7");
    d.line("(0008,0018) UI", uid + ".1.1");
    // Date and modality are fixed, so only the patient attributes differ between images.
    d.line("(0008,0020) DA", "20240307");
    d.line("(0008,0060) CS", "OT");
    d.line("(0010,0010) PN", encoded(p.name, p.characterSet));
    d.line("(0010,0020) LO", p.patientId);
    if (*p.birthDate)
        d.line("(0010,0030) DA", p.birthDate);
    if (*p.sex)
        d.line("(0010,0040) CS", p.sex);
    d.line("(0020,000d) UI", uid);
    d.line("(0020,000e) UI", uid + ".1");
    d.line("(0020,0010) SH", "1");
    d.line("(0020,0011) IS", "1");
    d.line("(0020,0013) IS", "1");
    const QString file = dir_.path() + QString("/db/%1.dcm").arg(n);
    d.writeAs(file);
    return file;
}

}  // namespace station::test
