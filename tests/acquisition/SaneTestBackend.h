#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace station::test {

// SANE's "test" backend as the only scanner library backend: a configuration
// folder named by SANE_CONFIG_DIR with a dll.conf that enables it and a
// test.conf that sets up its two virtual scanners. The scan area is
// 40 x 40 mm, painted as a grid of 10 mm black and white squares starting
// with white at the top left. Extra lines of test.conf (read delays, a
// failing read) are added per test.
class SaneTestBackend {
public:
    static constexpr double AreaMm = 40.0;
    static constexpr double SquareMm = 10.0;

    explicit SaneTestBackend(const QByteArray& extraConfiguration = {})
    {
        write(QStringLiteral("dll.conf"), "test\n");
        write(QStringLiteral("test.conf"), "number_of_devices 2\n"
                                           "mode Gray\n"
                                           "depth 8\n"
                                           "resolution 50\n"
                                           "test-picture \"Grid\"\n"
                                           "geometry_min 0.0\n"
                                           "geometry_max 40.0\n"
                                           "geometry_quant 1.0\n"
                                           "tl_x 0.0\n"
                                           "tl_y 0.0\n"
                                           "br_x 20.0\n"
                                           "br_y 20.0\n"
                                               + extraConfiguration);
    }

    // Pixels across the whole area at a resolution, as the backend counts them.
    static int pixelsAt(double dpi) { return int(AreaMm / 25.4 * dpi); }
    // Whether the grid is black in the middle of square (column, row).
    static bool squareIsBlack(int column, int row) { return (column + row) % 2 == 1; }
    // The pixel in the middle of square (column, row) at a resolution.
    static int squareCentre(int index, double dpi) { return int((index + 0.5) * SquareMm / 25.4 * dpi); }

private:
    // The library reads SANE_CONFIG_DIR once per process: one folder for
    // every test, whose test.conf each test writes anew (the backend reads
    // it whenever the library is started).
    static const QTemporaryDir& folder()
    {
        static const QTemporaryDir dir;
        static const bool named = qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
        Q_UNUSED(named);
        return dir;
    }
    static void write(const QString& name, const QByteArray& content)
    {
        QFile file(folder().path() + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
};

}  // namespace station::test
