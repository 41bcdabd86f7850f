// edge: the station's enhancement program. Started by the station with the
// job file as its argument; without one it reads "edge.def" beside itself.
#include "EdgeProgram.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString jobPath = arguments.size() > 1 ? arguments[1]
                                                 : QCoreApplication::applicationDirPath() + QStringLiteral("/edge.def");
    QTextStream out(stdout);
    QTextStream err(stderr);
    station::EdgeProgram program(out, err);
    return program.run(jobPath);
}
