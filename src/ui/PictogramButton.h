#pragma once

#include <QPushButton>

namespace station {

// A button with its pictogram above a caption that wraps onto two lines, so
// that the longer German and Swedish captions fit a narrow side panel.
class PictogramButton : public QPushButton {
    Q_OBJECT
public:
    PictogramButton(const QString& objectName, const QString& caption, const QIcon& icon, int iconEdge,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont(int width) const;

    static constexpr int Margin = 4;
    static constexpr int Spacing = 2;
    static constexpr int CaptionLines = 2;
};

}  // namespace station
