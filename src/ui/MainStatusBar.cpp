/*
 * Builds four framed label panels: the first stretches with the bar, and the other three sit at
 * its right edge with fixed room. showImageCount composes panel 2 from a count and the word that
 * loadCaptions sets.
 */
#include "ui/MainStatusBar.h"

namespace station {

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMargin(2);
        // Progress texts take the room; the count and the exposure index keep theirs.
        if (i == 0)
            addWidget(label, 1);
        else
            addPermanentWidget(label, 0);
        panels_[i] = label;
    }
    // Room for a four-digit count with the default word, e.g. "1234 image(s)".
    panels_[1]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000 image(s)")));
}

void MainStatusBar::setPanelText(int number, const QString& text)
{
    if (QLabel* p = panel(number))
        p->setText(text);
}

void MainStatusBar::showImageCount(int count)
{
    // E.g. 12 with the default word shows "12 image(s)".
    setPanelText(2, QString::number(count) + QLatin1Char(' ') + imagesWord_);
}

void MainStatusBar::loadCaptions(CaptionLoader& captions)
{
    captions.title(QStringLiteral("Statusbar1.Images"), [this](const QString& text) { imagesWord_ = text; });
}

}  // namespace station
