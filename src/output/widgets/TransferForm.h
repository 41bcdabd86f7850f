#pragma once

#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace station {

// The progress window of a long run over several images: sending a batch,
// importing files. Modeless, owned by the main window; its bar shows the
// share done as "n %".
class TransferForm : public QWidget {
    Q_OBJECT
public:
    // The caption is the component text of "TransferForm".
    TransferForm(LanguageTexts& texts, const Logger& logger, QWidget* owner);

    // Another caption for another run ("Import").
    void setCaption(const QString& caption);
    // Shows the window with the bar at its minimum and the text "0 %".
    void start(int minimum, int maximum);
    // Advances the bar by one: the text becomes the nearest whole percentage.
    void UpdateProgress();
    void finish();
    // A run that can stop between two items (an import) shows Cancel under
    // the bar; a send asks for its own way out.
    void setCancellable(bool cancellable);

    QProgressBar* progressBar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The text the bar shows, e.g. "33 %".
    static QString percentText(int value, int minimum, int maximum);

signals:
    void cancelRequested();

private:
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;  // "cmdCancel"
};

}  // namespace station
