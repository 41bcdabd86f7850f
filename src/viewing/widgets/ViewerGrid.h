#pragma once

#include "dicom_toolkit/widgets/DicomViewer.h"
#include "database/PatientPanel.h"

namespace station {

// The label set's operations on the whole main viewer: its grid of panels
// and the patient labels of every image in it.
class ViewerGrid {
public:
    static constexpr int TwipsPerPixel = 15;

    // The height of one panel in pixels, from the viewer's height in twips.
    static int panelHeight(const DicomViewer& viewer);
    // Columns first, then rows; the labels of every image are laid out anew
    // for the new panel height when the viewer holds any.
    static void setLayout(DicomViewer& viewer, int rows, int columns);
    // After the patient dialogs: slots 1 to 7 from the panel, then a redraw.
    static void refreshPatientLabels(DicomViewer& viewer, const PatientPanel& panel);
};

}  // namespace station
