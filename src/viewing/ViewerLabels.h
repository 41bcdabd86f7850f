#pragma once

#include "dicom_toolkit/ToolkitImage.h"
#include "database/PatientPanel.h"

#include <QString>

namespace station {

// The overlay label set drawn over every image of the main viewer: patient
// and study data in the upper corners, size, window, processing state and
// image data in the lower corners, and the vertical ruler. Slots are counted
// from 1 in the image's label list; the viewer tools rewrite the zoom and
// window slots whenever zoom or window change.
//
// All positions are panel pixels. H is the height of one viewer panel; the
// lower block hangs from it, so a layout change moves that block and the
// ruler (layOut) while the upper block stays put.
class ViewerLabels {
public:
    static constexpr int ZoomSlot = 10;
    static constexpr int WindowSlot = 12;
    // Present only for images with a processing marker or body-part
    // attribute; without it the institution label takes this slot.
    static constexpr int ProcessingSlot = 13;
    static constexpr int BlankLabelCount = 16;
    static constexpr int RulerLeft = 20;
    static constexpr int RulerWidth = 20;
    static constexpr quint32 White = 0xFFFFFF;

    // Halves go to the even neighbour, as every real-to-whole conversion here.
    static int roundHalfEven(double value);
    // One panel's height in pixels for a viewer of the given height in twips.
    static int panelHeight(int viewerHeightTwips, int rows, int twipsPerPixel = 15);

    static QString zoomText(double zoomInEffect);
    static QString windowText(int width, int level);
    // The processing label's text; false when the image has neither attribute.
    static bool processingText(const ToolkitImage& image, QString* text);

    // Appends the whole set to the image's labels; nothing else on the image changes.
    static void build(ToolkitImage& image, const PatientPanel& panel, bool verticalRuler, int panelHeight);
    // Sixteen empty text labels for a panel beyond the end of the strip.
    static void buildBlank(ToolkitImage& image);
    // Slots 1 to 7 again from the panel. Unlike build, the study description
    // and accession number are taken as they stand.
    static void refreshPatientLabels(ToolkitImage& image, const PatientPanel& panel);
    // After a grid change: zoom slot from the zoom in effect, lower block and
    // ruler from the new panel height.
    static void layOut(ToolkitImage& image, int panelHeight);
    // Slot 10 and slot 12 from the image's display as it is now.
    static void rewriteZoomLabel(ToolkitImage& image);
    static void rewriteWindowLabel(ToolkitImage& image);

private:
    static ToolkitLabel text(const QString& value, double top, bool right);
    static void placeRuler(ToolkitLabel& ruler, int panelHeight);
    static void setSlotText(ToolkitImage& image, int slot, const QString& value);
};

}  // namespace station
