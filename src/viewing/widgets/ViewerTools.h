#pragma once

#include "core/StationContext.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "core/ShownImageSaver.h"
#include "viewing/SaveOnSwitch.h"
#include "viewing/ViewStateList.h"
#include "viewing/WindowDrag.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace station {

// The viewer module: the main viewer and its interaction state, the loading
// of strip images into it, the image the commands act on (CurrentImage), the
// mouse gestures of the selected tool and the view, geometry and window
// commands. One instance serves the whole run; the secondary display lends
// it its viewer for the length of a right-button gesture (useViewer).
//
// Positions are viewer pixels; a gesture runs from a press that hit an
// image to the next release, or until the images on screen leave the viewer.
// What lies around the viewer (strip, patient panel, status bar, dialogs,
// secondary display) is reached through hooks; an empty hook is skipped.
class ViewerTools : public QObject, public ShownImageSaver {
    Q_OBJECT
public:
    enum Tool : int {
        NoTool = 0,
        PanTool = 2,
        MagnifierTool = 3,
        CropTool = 8,
        PresetRegionTool = 10,  // set by the presets dialog; no gesture uses it
        RegionWindowTool = 11,
    };
    static constexpr quint32 SelectionColour = 0xFF4444;
    // Why a copy with a scale could not be made: the image states no pixel spacing.
    static constexpr int NoPixelSpacingMessage = 71;
    static constexpr int SelectionFrameWidth = 3;

    struct Hooks {
        // Strip entries from 1 (the template 0 is not counted); "" for a removed one.
        std::function<int()> stripCount;
        std::function<QString(int index)> stripPath;
        // The overlay label set of an image about to be shown, and of a panel beyond the strip.
        std::function<void(ToolkitImage&)> buildLabels;
        std::function<void(ToolkitImage&)> buildBlankLabels;
        // Message n of the cache in a Yes/No box with the application title.
        std::function<bool(int message)> askYesNo;
        // The custom scale length as typed; none when cancelled.
        std::function<std::optional<QString>()> askScaleLength;
        // The secondary display's viewer (asked only when "SecDisp" is 1).
        std::function<DicomViewer*()> secondaryViewer;
        // UpdateDicomImages for an image about to be saved.
        std::function<void(ToolkitImage&)> updateDicomImage;
        std::function<void()> processEvents;
    };

    explicit ViewerTools(StationContext& context, QObject* parent = nullptr);
    ~ViewerTools() override;

    Hooks hooks;
    int MouseTool = NoTool;
    int FirstStripIndex = 1;

    // The main viewer: its mouse events drive the gestures from now on.
    void attach(DicomViewer* main);
    DicomViewer* mainViewer() const { return main_; }
    DicomViewer* viewer() const { return viewer_; }
    // The viewer the gestures act on; nullptr gives the main viewer back.
    void useViewer(DicomViewer* viewer);

    // --- State ---------------------------------------------------------------------------
    // The image the commands act on: the selected one while it is shown,
    // else the viewer's current image, else a new empty image (then selected).
    ToolkitImage CurrentImage();
    bool hasSelectedImage() const { return selected_.has_value(); }
    // True while the main viewer shows an image the commands can act on.
    bool hasImageToActOn() const;
    // The tool for left-button gestures; the tool buttons follow mouseToolChanged.
    void setMouseTool(int tool);
    bool magnifying() const { return magnifying_; }
    bool regionDrawing() const { return regionDrawing_; }
    bool buttonDownOnImage() const { return buttonDownOnImage_; }
    ViewStateList& viewStates() { return *viewStates_; }
    WindowDrag& windowDrag() { return drag_; }
    SaveOnSwitch& saving() { return saving_; }
    // Redraws the viewers after a change made from outside (touch panel).
    void redisplay();
    // A fitted image turned into the explicit zoom and scroll it shows.
    void freezeFit(ToolkitImage& image) { freezeFitOf(image); }
    // Its view-state entry follows its window, zoom, scroll and flip.
    void storeViewState(ToolkitImage& image);
    // Where the image is drawn in the viewer that shows it (empty when not shown).
    QRect panelOf(const ToolkitImage& image) const;

    // --- Loading -------------------------------------------------------------------------
    // The strip image at path, and in multi-panel layouts the entries from
    // FirstStripIndex on. flag 0 also loads its patient data; -1 does not.
    void LoadImages2(const QString& path, int flag);
    // A thumbnail pressed with the left button: its image (and neighbours) shown.
    void ImgPrev_MouseDown(int index, Qt::MouseButton button);
    // After the grid changed: strip entry index and, in two and four panels,
    // the neighbours that fill the panels (those before it when too few
    // follow). What was on screen is saved first; entry index is current.
    void showStripImages(int index);
    // The strip entry of the image the commands act on; 0 when none is shown.
    int stripIndexOfCurrentImage();

    // --- Mouse (viewer events) ---------------------------------------------------------------
    void DoMouseDownEvent(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void DoMouseMoveEvent(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
    void DoMouseUpEvent(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void DoClick(Qt::MouseButton button, QPoint position);
    void DoMouseWheel(int delta, QPoint position);

    // --- Commands ----------------------------------------------------------------------------
    // Factor -1 fits; others are limited to 0.1 .. 16.
    void zoomTo(double factor, bool allImages = false);
    // The explicit zoom (the fit frozen first) plus or minus 0.1.
    void zoomIn();
    void zoomOut();
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    void invert();
    void reset();
    void fit();
    void clearViewer();
    // "Apply" (cmdApply, cmdTouchFilterOK): the body part's preset onto CurrentImage.
    void applyPreset(const QString& bodypart);

    // A gesture under way ends now, as if its button had been released.
    void endGesture();

    // --- Geometry and saving back ------------------------------------------------------------
    // Every image of the main viewer with its display state written into
    // folder. The current image's copy is the one returned and waits for its
    // move (SaveOnSwitch); the other panels' copies replace their stored
    // files at once. "" when the viewer holds no image or the write failed.
    // The viewer is emptied afterwards.
    QString SaveCurrentImage(const QString& folder);
    // For the image creation, the study end and the strip: the image on
    // screen saved into "Export", and the move the caller settles once the
    // viewer let go of the stored file.
    PendingMove saveShownImage() override;
    bool settle(const PendingMove& move) override;
    // Exit: the image on screen saved and moved, and every copy that still
    // waits moved where that is possible now.
    void saveShownImageAtExit();
    // A copy of CurrentImage with an L millimetre scale burnt in, into the inbox.
    void CreateImageWithScale(int millimetres);
    void createImageWithCustomScale();
    // The "R" marker follows the mouse until the viewer is cleared.
    void startSideMarker();
    bool sideMarkerPending() const { return marker_.has_value(); }

signals:
    void mouseToolChanged(int tool);
    // A right click without movement on an image: its pop-up menu is wanted there.
    void imageMenuRequested(QPoint globalPosition);
    // The images on screen are about to be saved and leave the viewer: what
    // still acts on them (a held button) has to stop.
    void imagesLeaving();
    // The image the commands act on may be another one now (selected,
    // loaded, or the viewer emptied).
    void currentImageChanged();
    // Message n of the language database tells the user why a command did nothing.
    void userMessage(int message);
    // A saved image's thumbnail picture was rendered again, as it is stored now.
    void thumbnailRendered(const QString& instanceUid);
    // Strip entry index is shown: the strip's selection frame moves onto it.
    void stripEntryShown(int index);
    // An image is loaded with its patient data: the current study may take it.
    void patientImageLoading(const ToolkitImage& image);
    // The shown image states its exposure index (status bar panel 3: "EXI: n").
    void exposureIndexShown(const QString& text);
    // With "SecDisp" 1, the image just loaded is wanted on the secondary display.
    void secondaryImageWanted(const ToolkitImage& image);

private:
    DicomViewer* activeViewer() const { return viewer_ ? viewer_ : main_; }
    int indexOf(const ToolkitImage& image, const DicomViewer* viewer = nullptr) const;
    // Writes one image of the main viewer into folder (UpdateDicomImages, display state, thumbnail).
    QString saveImage(ToolkitImage image, const QString& folder);
    int stripIndexOf(int viewerIndex) const;
    void select(int viewerIndex);
    void commonReset();
    void setCursor(Qt::CursorShape shape);
    void unsetCursor();
    void freezeFitOf(ToolkitImage& image);
    void fitImage(ToolkitImage& image);
    void mirrorOrientation(const ToolkitImage& image);
    ToolkitImage loadForDisplay(const QString& path, bool withPatientData);
    // Saves what is on screen, then loads strip entry index with the panels from first on.
    void showFromStrip(int index, int first);

    void beginPan(QPoint position);
    void movePan(QPoint position);
    void beginMagnifier(QPoint position);
    void moveMagnifier(QPoint position);
    void endMagnifier();
    void beginRegion(QPoint position);
    void moveRegion(QPoint position);
    void dropRegion();
    void endRegionWindow();
    void endCrop();
    void moveSideMarker(QPoint position);

    StationContext& ctx_;
    QPointer<DicomViewer> main_;
    QPointer<DicomViewer> viewer_;
    std::optional<ToolkitImage> selected_;
    std::unique_ptr<ViewStateList> viewStates_;
    WindowDrag drag_;
    SaveOnSwitch saving_;

    // Pan
    std::optional<ToolkitImage> panImage_;
    QPoint panBase_;
    bool panning_ = false;
    // Magnifier
    bool magnifying_ = false;
    int magnifierIndex_ = 0;
    int magnifierCount_ = 0;
    int magnifierFirst_ = 1;
    // Crop and region window: the rectangle in panel pixels of regionImage_.
    std::optional<ToolkitImage> regionImage_;
    ToolkitLabel regionLabel_;
    QPoint regionPanelOrigin_;
    bool regionDrawing_ = false;
    // Side marker
    std::optional<ToolkitLabel> marker_;
    std::optional<ToolkitImage> markerHost_;

    bool buttonDownOnImage_ = false;
    Qt::MouseButton gestureButton_ = Qt::NoButton;
    bool rightPressed_ = false;
    QPoint pressPosition_;
};

}  // namespace station
