#pragma once

#include "ui/CaptionLoader.h"
#include "ui/CommandToolbar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace station {

// The command panel of the mouse-and-keyboard layout (picDefault): four frames
// with the general, X-ray, layout and image toolbars, the body-part box with
// its preset buttons and the enhancement buttons. It only shows the controls;
// the command router wires them by name.
class StandardPanel : public QWidget {
    Q_OBJECT
public:
    explicit StandardPanel(const QString& appFolder, QWidget* parent = nullptr);

    QGroupBox* frmGeneral = nullptr;
    QGroupBox* frmXRay = nullptr;
    QGroupBox* frmLayout = nullptr;
    QGroupBox* frmImage = nullptr;
    CommandToolbar* tbGeneral = nullptr;
    CommandToolbar* tbXRay = nullptr;
    CommandToolbar* tbLayout = nullptr;
    CommandToolbar* tbImage = nullptr;
    QLabel* lblBodypart = nullptr;
    QComboBox* cmbBodypart = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdEditSettings = nullptr;
    QLabel* lblImageEnhancement = nullptr;
    QPushButton* cmdImgEnhancement[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdFilterPreview = nullptr;

    QList<CommandToolbar*> toolbars() const { return {tbGeneral, tbLayout, tbXRay, tbImage}; }
    // Frames, toolbar buttons, buttons and labels from the language database.
    void loadCaptions(CaptionLoader& captions);

private:
    QPushButton* textButton(const QString& name, const QString& caption, const QString& imageKey, QWidget* parent);

    QString appFolder_;
};

}  // namespace station
