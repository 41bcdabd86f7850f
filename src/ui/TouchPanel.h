#pragma once

#include "core/StationContext.h"
#include "ui/CaptionLoader.h"
#include "ui/PictogramButton.h"
#include "ui/ViewPositionSelector.h"

#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QWidget>

namespace station {

// The command panel of the touch-screen layout (picTouch): large pictogram
// buttons whose captions are the same words as the toolbars', the filter
// buttons, the body-part list with its scroll buttons and the mammography
// view positions. The command router wires the buttons by name.
class TouchPanel : public QWidget {
    Q_OBJECT
public:
    TouchPanel(StationContext& context, const QString& appFolder, QWidget* parent = nullptr);

    // Every cmdTouch… button by its name.
    PictogramButton* button(const QString& name) const { return buttons_.value(name, nullptr); }
    QList<PictogramButton*> buttons() const { return buttons_.values(); }
    // The component text a button's caption is taken from.
    static QString captionKey(const QString& buttonName);

    QWidget* picFilter = nullptr;
    QLabel* lblCurFilter = nullptr;
    QListWidget* lstBodypart = nullptr;
    PictogramButton* cmdListUp = nullptr;
    PictogramButton* cmdListDown = nullptr;
    ViewPositionSelector* picViewPos = nullptr;

    // The five tool buttons form a radio group: the pressed one is light blue;
    // nullptr lights none.
    void highlightTool(QPushButton* tool);
    QPushButton* highlightedTool() const { return highlighted_; }
    static inline const QColor HighlightColour = QColor(128, 128, 255);

    void loadCaptions(CaptionLoader& captions);

    static constexpr int IconEdge = 40;

private:
    PictogramButton* add(const char* name, const char* imageKey, const char* caption, QWidget* parent);

    QString appFolder_;
    QMap<QString, PictogramButton*> buttons_;
    QList<QPushButton*> tools_;
    QPushButton* highlighted_ = nullptr;
};

}  // namespace station
