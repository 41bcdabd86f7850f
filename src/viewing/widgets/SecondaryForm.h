#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/widgets/DicomViewer.h"

#include <QPoint>
#include <QWidget>

namespace station {

// The secondary display: a window beside the main window (meant for a second
// monitor) whose viewer dv2 shows a copy of the image last selected, and which
// can follow the main viewer's window. Only the right button acts in it: the
// window drag of the viewer tools runs on dv2 while the button is held.
class SecondaryForm : public QWidget {
    Q_OBJECT
public:
    SecondaryForm(StationContext& context, QWidget* mainWindow);
    ~SecondaryForm() override;

    DicomViewer* dv2 = nullptr;
    // Given back to the tools when a gesture in dv2 ends.
    DicomViewer* mainViewer = nullptr;

    static QString copyPath(const QString& appFolder) { return appFolder + QStringLiteral("/Export/secondary.dcm"); }

    // Beside the main window, with its icon, maximised.
    void Form_Load();
    // Shows a copy of the image (written to and read back from the copy
    // file) with its stored view state, fitted. Failures are logged under
    // "SecondaryForm ShowImage" and keep what was shown.
    void ShowImage(const ToolkitImage& image);
    // After a gesture in the main viewer: with SecDisp and UpdateSecDisp on,
    // the copy of the current image takes its window width, then its level.
    void mirrorWindow(const ToolkitImage& current);
    // During a window drag in the main viewer (SecDisp on): the shown image
    // takes the window whatever it is.
    void followWindow(int width, int level);
    // The image shown (an empty image when there is none).
    ToolkitImage shownImage() const;
    // Empties dv2 and removes the copy file, so that no stray copy ends up
    // among the pending images the exit moves into the image store.
    void clearImages();

signals:
    // A right-button gesture in dv2 borrows the viewer tools: they serve dv2
    // from the press and mainViewer again after the release.
    void toolViewerChanged(DicomViewer* viewer);
    void gesturePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void gestureMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    void gestureReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    StationContext& ctx_;
    QWidget* main_;
    bool borrowed_ = false;
};

}  // namespace station
