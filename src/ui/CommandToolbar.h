#pragma once

#include "ui/CaptionLoader.h"
#include "ui/PictogramButton.h"

#include <QGridLayout>
#include <QList>
#include <QString>
#include <QWidget>

namespace station {

// A toolbar of the standard command panel: buttons in index order, each with
// a routing key, an image key and a caption, laid out in rows so that the bar
// fits the side panel. A button's object name is the toolbar's name, an
// underscore and its key: the name of its caption and of its route.
class CommandToolbar : public QWidget {
    Q_OBJECT
public:
    struct Button {
        const char* key;
        const char* imageKey;
        const char* caption;
    };

    CommandToolbar(const QString& name, const QString& appFolder, int columns, QWidget* parent = nullptr);

    PictogramButton* addButton(const Button& button);
    // The button of a key (exact, case-sensitive), or nullptr.
    PictogramButton* button(const QString& key) const;
    const QList<PictogramButton*>& buttons() const { return buttons_; }
    QString keyOf(const PictogramButton* button) const;
    // Shows another drawing on a button ("xraygray" while the X-ray source is not ready).
    void setButtonImage(const QString& key, const QString& imageKey);
    QString buttonImage(const QString& key) const;

    // Caption of every button = component text of toolbar name + "_" + key.
    void loadCaptions(CaptionLoader& captions);

    static constexpr int IconEdge = 28;

private:
    QString appFolder_;
    int columns_;
    QGridLayout* grid_;
    QList<PictogramButton*> buttons_;
};

}  // namespace station
