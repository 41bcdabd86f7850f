#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace station {

class ViewerTools;

// The touch window/level panel: nine buttons in a 3 x 3 grid over the
// viewer. An outer button steps the window (window mode) or the scroll (pan
// mode) of CurrentImage by 10 when pressed and, held down, repeats at a rate
// a hand can follow: first after 300 ms, then every 50 ms, with more steps
// per repetition the longer it is held. It stops at the release, or when
// the image leaves the viewer. The centre button applies the automatic
// window, and in pan mode first centres the image. The panel is translucent (alpha 150 of 255),
// stays on top of the main window without blocking it, and remembers its
// place in "Forms/wlform.ini" (twips).
class WLForm : public QWidget {
    Q_OBJECT
public:
    enum Mode { WindowMode = 0, PanMode = 1 };
    static constexpr double Opacity = 150.0 / 255.0;
    static constexpr int TwipsPerPixel = 15;

    // viewer and commentBox place the panel when no position is stored.
    WLForm(StationContext& context, ViewerTools& tools, QWidget* owner, QWidget* viewer, QWidget* commentBox);
    ~WLForm() override;

    // The mode stays as last set, for every panel of the run.
    static int mode;

    // cmdTouchWL (window mode) and cmdTouchPan (pan mode): the panel with
    // the pressing button's caption, shown without blocking the main window.
    void open(int newMode, const QString& caption);

    QPushButton* cmdTouchSetWL[9] = {};
    static QString iniPath(const QString& appFolder) { return appFolder + QStringLiteral("/Forms/wlform.ini"); }

    static constexpr int FirstRepeatDelayMs = 300;
    static constexpr int RepeatIntervalMs = 50;
    // Steps of 10 applied by the n-th repetition (from 1) of a held button.
    static int stepsForRepetition(int repetition);
    bool repeating() const { return repeat_.isActive(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void press(int index);
    void repeat();
    void stopRepeating();
    void centre();

    StationContext& ctx_;
    ViewerTools& tools_;
    QWidget* viewer_;
    QWidget* commentBox_;
    bool loaded_ = false;
    QTimer repeat_;
    int heldButton_ = -1;
    int repetitions_ = 0;
    std::optional<ToolkitImage> target_;
};

}  // namespace station
