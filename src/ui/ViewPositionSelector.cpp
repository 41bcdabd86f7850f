/*
 * Builds four view-position buttons in a row and keeps the station context's MammoViewSelection as
 * the only record of the choice. Each click goes through press, which toggles that value, and
 * showSelection repaints every button from it, so a reset made elsewhere shows once showSelection
 * is called.
 */
#include "ui/ViewPositionSelector.h"

#include <QHBoxLayout>

namespace station {

ViewPositionSelector::ViewPositionSelector(StationContext& context, QWidget* parent) : QWidget(parent), ctx_(context)
{
    setObjectName(QStringLiteral("picViewPos"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* names[4] = {"LCC", "RCC", "LMLO", "RMLO"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(names[i]), this);
        button->setObjectName(QStringLiteral("optViewPosition_%1").arg(i));
        button->setMinimumHeight(40);
        button->setAutoFillBackground(true);
        // The index is captured by value, so button i always reports i to press.
        connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
        layout->addWidget(button);
        optViewPosition[i] = button;
    }
    showSelection();
}

void ViewPositionSelector::press(int index)
{
    if (index < 0 || index > 3)
        return;
    // Example: with 2 chosen, pressing 2 gives -1 (none), while pressing 0 gives 0.
    ctx_.MammoViewSelection = ctx_.MammoViewSelection == index ? -1 : index;
    showSelection();
}

void ViewPositionSelector::showSelection()
{
    for (int i = 0; i < 4; ++i) {
        const QColor face = palette().color(QPalette::Button);
        QPalette pal = optViewPosition[i]->palette();
        pal.setColor(QPalette::Button, i == ctx_.MammoViewSelection ? SelectedColour : face);
        optViewPosition[i]->setPalette(pal);
    }
}

void ViewPositionSelector::loadCaptions(CaptionLoader& captions)
{
    for (QPushButton* button : optViewPosition)
        captions.component(button->objectName(), [button](const QString& text) { button->setText(text); });
}

}  // namespace station
