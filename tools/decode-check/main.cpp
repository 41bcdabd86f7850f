// corvana-decode-check dicom|picture <file> <maximum pixels>
//
// Decodes one file from the inbox once, in a process of its own, before the
// station itself decodes it: a file that makes a decoder loop, crash or
// swallow memory ends this process, never the station, which stops it after
// a time limit. Exit 0: the file decodes. Exit 1: it is refused; the first
// line of the output is the error number and description.
#include "core/StationError.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QFile>

#include <cstdio>
#include <new>
#include <sys/resource.h>

namespace {

// The decoders' own limits keep a good file far below these; they stop a
// decoder that runs away anyway, should the station not stop it first.
void limitResources(qint64 maxPixels)
{
    const rlim_t cpuSeconds = 120;
    const rlimit cpu{cpuSeconds, cpuSeconds + 5};
    setrlimit(RLIMIT_CPU, &cpu);
    if (maxPixels > 0) {
        // Three copies of a 16-bit colour picture of the largest size, and room for the libraries.
        const rlim_t bytes = rlim_t(768) * 1024 * 1024 + rlim_t(maxPixels) * 18;
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fputs("usage: corvana-decode-check dicom|picture <file> <maximum pixels>\n", stderr);
        return 2;
    }
    const QByteArray kind(argv[1]);
    const QString path = QFile::decodeName(argv[2]);
    const qint64 maxPixels = QByteArray(argv[3]).toLongLong();
    limitResources(maxPixels);
    try {
        if (kind == "dicom") {
            station::ToolkitImage::readDicom(path, maxPixels);
        } else if (kind == "picture") {
            station::ToolkitImage image;
            image.importPicture(path, QString(), maxPixels);
        } else {
            std::fputs("unknown kind\n", stderr);
            return 2;
        }
        return 0;
    } catch (const station::StationError& error) {
        std::printf("%d %s\n", error.number(), error.description().toUtf8().constData());
    } catch (const std::bad_alloc&) {
        std::printf("%d Out of memory\n", int(station::StationError::OutOfMemory));
    }
    return 1;
}
