/*
 * Prints one film on a worker thread. forPrinter turns a configured printer and the picture into a
 * Film value, and start copies that value into a QThread that runs print. The outcome comes back
 * through a queued call on this object's thread, which clears running_ and emits printed or
 * failed. Only one film runs at a time, and the destructor waits for a thread that is still
 * printing.
 */
#include "output/PrintJob.h"

#include "core/ErrorGuard.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/PrintClient.h"

#include <tuple>

namespace station {

PrintJob::Film PrintJob::Film::forPrinter(const PrinterEntry& printer, const QString& localAeTitle,
                                          const NetworkTimeouts& timeouts, const QString& filmOrientation,
                                          const ToolkitImage& picture)
{
    Film film;
    film.printer.host = printer.ip.trimmed();
    film.printer.port = DicomPeer::portNumber(printer.port);
    film.printer.calledAeTitle = printer.aeTitle.trimmed();
    film.printer.callingAeTitle = localAeTitle.trimmed();
    film.timeouts = timeouts;
    film.filmOrientation = filmOrientation;
    film.filmSizeId = PrinterEntry::filmSizeId(PrinterEntry::filmSizeField(printer.filmSizeText()));
    film.magnificationType = printer.magnificationText();
    film.picture = picture;
    return film;
}

PrintJob::PrintJob(QObject* parent) : QObject(parent) {}

PrintJob::~PrintJob()
{
    // Waiting keeps the worker from calling back into a destroyed object; the thread itself is
    // deleted as a child of this object.
    if (worker_)
        worker_->wait();
}

void PrintJob::print(const Film& film)
{
    PrintClient client(film.printer, film.timeouts);
    // A failure in any of these calls throws out of print, skipping the calls after it; the worker
    // turns the exception into a number and a description.
    client.open();
    client.setImageDisplayFormat(film.imageDisplayFormat);
    client.setFilmOrientation(film.filmOrientation);
    client.setFilmSizeId(film.filmSizeId);
    // An empty magnification text sends no MagnificationType attribute.
    if (!film.magnificationType.isEmpty())
        client.setFilmBoxAttribute(tag::MagnificationType, film.magnificationType);
    client.printImage(film.picture);
    client.close();
}

bool PrintJob::start(const Film& film)
{
    // A second start while a film is printing is refused with false.
    if (running_)
        return false;
    if (worker_) {
        // The last film's thread has announced its end and is about to return.
        worker_->wait();
        delete worker_;
    }
    running_ = true;
    // The thread reports back through queued calls: this object lives on the window's thread.
    worker_ = QThread::create([this, film] {
        int number = 0;
        QString description;
        try {
            print(film);
        } catch (...) {
            // number stays 0 on success, and 0 selects printed below.
            std::tie(number, description) = ErrorGuard::describe(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this,
            [this, number, description] {
                // Cleared on the window's thread before the signals, so a slot may start the next
                // film at once.
                running_ = false;
                if (number == 0)
                    emit printed();
                else
                    emit failed(number, description);
            },
            Qt::QueuedConnection);
    });
    worker_->setParent(this);
    worker_->start();
    return true;
}

}  // namespace station
