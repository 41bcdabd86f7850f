// Writes a patient and an image, says so, and waits to be killed: shows that
// every statement is on disk once it returned.
#include "database/PatientDatabase.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    station::PatientDatabase db(app.arguments().value(1));
    db.OpenPatientDatabase();
    db.insertPatient({QStringLiteral("K-1"), QStringLiteral("Kill"), QStringLiteral("Nine"), QDate(1990, 1, 1),
                      QStringLiteral("O")});
    station::ImageRecord image;
    image.InstanceUID = QStringLiteral("1.2.3.4");
    image.FKeyPatID1 = QStringLiteral("K-1");
    image.StudyDate = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
    db.insertImage(image);
    db.markArchived(image.InstanceUID);
    std::puts("written");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
