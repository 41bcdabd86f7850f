#include "viewing/widgets/ViewerGrid.h"

#include "viewing/ViewerLabels.h"

namespace station {

int ViewerGrid::panelHeight(const DicomViewer& viewer)
{
    return ViewerLabels::panelHeight(viewer.height() * TwipsPerPixel, viewer.rows(), TwipsPerPixel);
}

void ViewerGrid::setLayout(DicomViewer& viewer, int rows, int columns)
{
    viewer.setColumns(columns);
    viewer.setRows(rows);
    if (viewer.imageCount() == 0)
        return;
    const int h = panelHeight(viewer);
    for (int i = 1; i <= viewer.imageCount(); ++i) {
        viewer.geometry(i);  // the zoom in effect for the new panel size
        ToolkitImage image = viewer.image(i);
        ViewerLabels::layOut(image, h);
    }
    viewer.redisplay();
}

void ViewerGrid::refreshPatientLabels(DicomViewer& viewer, const PatientPanel& panel)
{
    for (int i = 1; i <= viewer.imageCount(); ++i) {
        ToolkitImage image = viewer.image(i);
        // Empty panels beyond the strip's end carry blank labels and stay blank.
        if (!image.hasPixels())
            continue;
        ViewerLabels::refreshPatientLabels(image, panel);
    }
    viewer.redisplay();
}

}  // namespace station
