/*
 * Lays out a grid of pictogram buttons for one toolbar, filling each row left to right in the
 * order the buttons are added. Each button stores its routing key and its image key as dynamic
 * properties, and lookups by key scan the list of buttons. The object name of each button is the
 * toolbar's name, an underscore and the key, which is the name that both the captions and the
 * command table use. setButtonImage swaps the drawing, and loadCaptions replaces text and tooltip
 * together.
 */
#include "ui/CommandToolbar.h"

#include "ui/StationIcons.h"

namespace station {

namespace {
// Names of the dynamic properties that hold the key and the current image key on each button.
const char* const KeyProperty = "toolbarKey";
const char* const ImageProperty = "imageKey";
}  // namespace

// Column counts below 1 become 1, which keeps the division and remainder in addButton defined.
CommandToolbar::CommandToolbar(const QString& name, const QString& appFolder, int columns, QWidget* parent)
    : QWidget(parent), appFolder_(appFolder), columns_(qMax(1, columns)), grid_(new QGridLayout(this))
{
    setObjectName(name);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(3);
    // Equal stretch keeps all columns the same width.
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
}

PictogramButton* CommandToolbar::addButton(const Button& button)
{
    const QString key = QString::fromLatin1(button.key);
    const QString imageKey = QString::fromLatin1(button.imageKey);
    auto* b = new PictogramButton(objectName() + QLatin1Char('_') + key, QString::fromUtf8(button.caption),
                                  StationIcons::icon(appFolder_, imageKey), IconEdge, this);
    b->setProperty(KeyProperty, key);
    b->setProperty(ImageProperty, imageKey);
    b->setToolTip(b->text());
    // The position follows from the number of buttons already added: with 3 columns, the fifth
    // button (index 4) goes to row 1, column 1.
    const int index = int(buttons_.size());
    grid_->addWidget(b, index / columns_, index % columns_);
    buttons_.append(b);
    return b;
}

// Returns the first button whose key matches.
PictogramButton* CommandToolbar::button(const QString& key) const
{
    for (PictogramButton* b : buttons_) {
        if (b->property(KeyProperty).toString() == key)
            return b;
    }
    return nullptr;
}

QString CommandToolbar::keyOf(const PictogramButton* b) const
{
    return b ? b->property(KeyProperty).toString() : QString();
}

// An unknown key changes nothing. The property is kept together with the icon so that buttonImage
// reports what is shown.
void CommandToolbar::setButtonImage(const QString& key, const QString& imageKey)
{
    if (PictogramButton* b = button(key)) {
        b->setProperty(ImageProperty, imageKey);
        b->setIcon(StationIcons::icon(appFolder_, imageKey));
    }
}

QString CommandToolbar::buttonImage(const QString& key) const
{
    const PictogramButton* b = button(key);
    return b ? b->property(ImageProperty).toString() : QString();
}

// Each button asks for the component text of its object name; the callback sets the caption and
// the tooltip together, so the two stay equal.
void CommandToolbar::loadCaptions(CaptionLoader& captions)
{
    for (PictogramButton* b : buttons_) {
        captions.component(b->objectName(), [b](const QString& text) {
            b->setText(text);
            b->setToolTip(text);
        });
    }
}

}  // namespace station
