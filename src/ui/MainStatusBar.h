#pragma once

#include "ui/CaptionLoader.h"

#include <QLabel>
#include <QStatusBar>

namespace station {

// The main window's status bar (StatusBar1) with its four text panels:
// 1 progress of long operations, 2 the number of images in the strip,
// 3 the exposure index of the loaded image, 4 the owner text.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    // Panels are numbered 1 to 4; other numbers change nothing.
    QLabel* panel(int number) const { return number >= 1 && number <= 4 ? panels_[number - 1] : nullptr; }
    void setPanelText(int number, const QString& text);
    // Panel 2: the count, a blank and the localised word for images.
    void showImageCount(int count);
    const QString& imagesWord() const { return imagesWord_; }

    // The word for images is the title text "Statusbar1.Images".
    void loadCaptions(CaptionLoader& captions);

private:
    QLabel* panels_[4] = {nullptr, nullptr, nullptr, nullptr};
    QString imagesWord_ = QStringLiteral("image(s)");
};

}  // namespace station
