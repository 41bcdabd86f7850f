#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/StationIdentity.h"
#include "database/PatientDatabase.h"
#include "output/ArchiveSend.h"
#include "output/TransferDialogs.h"
#include "output/widgets/TransferForm.h"

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace station {

class DicomImageUpdate;
class DicomViewer;
class ExposureStrip;
class ViewerTools;

// The main window's send command: the ticked images of the strip go to the
// archive nodes as a batch with the progress window, or, when none is ticked,
// the image on screen alone. While it runs the window shows the hourglass and
// the node being sent to in status-bar panel 1; an image node 1 stored loses
// its send mark, and when it is the image on screen its frame turns green.
class SendCommands : public QObject {
    Q_OBJECT
public:
    static inline const QColor ArchivedFrame{0, 255, 0};

    SendCommands(const Settings& settings, const Logger& logger, const MessageCache& messages, LanguageTexts& texts,
                 const StationIdentity& identity, PatientDatabase& database, ExposureStrip& strip,
                 DicomViewer& viewer, ViewerTools& tools, DicomImageUpdate& imageUpdate, QLabel* statusPanel,
                 QWidget* window);
    ~SendCommands() override;

    // The Send command once its guard has passed.
    void send();
    // A send is under way: the window must not close under it.
    bool isBusy() const { return send_->isBusy(); }

    // The progress window of the batch under way, nullptr between batches.
    TransferForm* transferForm() const { return transferForm_; }

private:
    void showBusy(bool busy);
    void startBatch(int imageCount);
    void endBatch();
    void untick(int thumbnailIndex);
    void showArchived(const QString& instanceUid);

    LanguageTexts& texts_;
    const Logger& logger_;
    ExposureStrip& strip_;
    DicomViewer& viewer_;
    ViewerTools& tools_;
    QPointer<QLabel> statusPanel_;
    QPointer<QWidget> window_;
    std::unique_ptr<TransferDialogs> dialogs_;
    std::unique_ptr<ArchiveSend> send_;
    QPointer<TransferForm> transferForm_;
};

}  // namespace station
