/*
 * Checks that switching a viewer to a 2 x 2 grid re-lays out the labels already built on its image
 * for the new panel height. 8640 / 15 gives a 576-pixel viewer, so the window text starts at 576 -
 * 75 = 501 and moves to 288 - 75 = 213. The ruler becomes 116 high at top 86, and the fitted zoom
 * text reads 200 %.
 */
#include "database/PatientPanel.h"
#include "support/images/TestImages.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerGrid.h"

#include <gtest/gtest.h>
#include <vector>

using namespace station;

TEST(ViewerGrid, SwitchingToFourPanelsLaysTheLabelsOutForTheQuarterPanel)
{
    ToolkitImage image = test::flatGreyImage(200, 100, 700);
    image.display().fitToWindow = true;

    DicomViewer viewer;
    viewer.resize(800, 8640 / 15);
    viewer.addImage(image);
    PatientPanel panel;
    ViewerLabels::build(image, panel, true, ViewerGrid::panelHeight(viewer));
    EXPECT_EQ(image.labels()[ViewerLabels::WindowSlot - 1].top, 576 - 75);

    ViewerGrid::setLayout(viewer, 2, 2);
    EXPECT_EQ(viewer.rows(), 2);
    EXPECT_EQ(viewer.columns(), 2);
    EXPECT_EQ(ViewerGrid::panelHeight(viewer), 288);
    EXPECT_EQ(image.labels()[ViewerLabels::WindowSlot - 1].top, 213);
    EXPECT_EQ(image.labels().last().height, 116);
    EXPECT_EQ(image.labels().last().top, 86);
    // Fitted into a 400 x 288 panel: 200 x 100 pixels at zoom 2.
    EXPECT_EQ(image.labels()[ViewerLabels::ZoomSlot - 1].text, "200 %");
}
