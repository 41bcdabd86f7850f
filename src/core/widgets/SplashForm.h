#pragma once

#include "core/StationIdentity.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace station {

// The splash window: title, version and copyright for two seconds, then its
// timer loads and shows the main window and the splash goes away.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    // loadMainWindow runs once when Timer1 fires; it loads and shows the main
    // window (and prepares the options dialog hidden).
    SplashForm(const QString& appFolder, const StationIdentity& identity, std::function<void()> loadMainWindow,
               QWidget* parent = nullptr);

    QLabel* lblProduct[2] = {nullptr, nullptr};
    QLabel* lblCopyright = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Image1 = nullptr;
    QTimer Timer1;

    static constexpr int TwipsPerPixel = 15;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTimer();
    void placeLogo();

    std::function<void()> loadMainWindow_;
};

}  // namespace station
