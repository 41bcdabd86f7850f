#pragma once

#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace station {

// Runs a blocking job (a DICOM association, a long file operation) on a
// thread of its own while the calling thread keeps processing its events:
// windows repaint, progress shows and timers fire. User input waits until
// the job has ended (it is delivered afterwards, not lost), so no command
// starts in the middle of another. Returns the job's result or rethrows what
// it threw, on the calling thread.
//
//   const StorageOutcome outcome = runOffThread([&] { return StorageSend::send(image, peer, timeouts); });
template <class Job>
std::invoke_result_t<Job&> runOffThread(Job&& job)
{
    using Result = std::invoke_result_t<Job&>;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    QThread* worker = QThread::create([&] {
        try {
            if constexpr (std::is_void_v<Result>)
                job();
            else
                result.emplace(job());
        } catch (...) {
            error = std::current_exception();
        }
    });
    QEventLoop loop;
    // Queued to this thread: a job that ends before exec() still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

}  // namespace station
