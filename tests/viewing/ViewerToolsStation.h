/*
 * Sets up a test fixture for the viewer tools: a station whose image store, exports and scans live
 * under the app folder, with a shown viewer that the tools are attached to. The tools' hooks are
 * wired back to the fixture. The strip hooks read its own list of stored image paths, the label
 * hooks build labels from its patient panel, and the yes/no hook records each question and replies
 * with answer. Tests first add images with addStored, then drive the viewer with synthetic mouse
 * and wheel events and read the result back through shown, askedMessages and menus.
 */
#pragma once

#include "ToolImages.h"
#include "dicom_toolkit/NewUID.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "database/PatientPanel.h"
#include "support/TestStation.h"
#include "viewing/ViewerLabels.h"
#include "viewing/widgets/ViewerTools.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

namespace station::test {

// A station with a shown 400 x 300 main viewer, the viewer tools attached to
// it and a strip of stored images (entry n is strip[n - 1]).
struct ToolsStation : TestStation {
    DicomViewer viewer;
    PatientPanel panel;
    ViewerTools tools{context()};
    QStringList strip;
    // Message codes passed to the yes/no hook, in the order they were asked.
    QList<int> askedMessages;
    // Reply the yes/no hook gives; a test sets it to false before an action to take the refusing
    // path.
    bool answer = true;
    // Count of imageMenuRequested signals seen since construction.
    int menus = 0;

    ToolsStation()
    {
        context().settings.ImageStore = appFolder() + QStringLiteral("/dcmImg/");
        context().settings.SopClassUid = QStringLiteral("1.2.840.10008.5.1.4.1.1.1");
        context().settings.ImageModality = QStringLiteral("CR");
        // Every folder the tools may write to is created up front, so a test never fails on a
        // missing directory.
        QDir().mkpath(context().settings.ImageStore);
        QDir().mkpath(context().folders.exportFolder());
        QDir().mkpath(context().folders.scanFolder());
        viewer.resize(400, 300);
        viewer.show();
        (void)QTest::qWaitForWindowExposed(&viewer);
        tools.attach(&viewer);
        ViewerTools::Hooks& h = tools.hooks;
        h.stripCount = [this] { return int(strip.size()); };
        // Strip positions count from 1. Position 0 or any position past the end yields an empty
        // path instead of indexing out of range.
        h.stripPath = [this](int i) { return i >= 1 && i <= strip.size() ? strip[i - 1] : QString(); };
        // Labels are built against the fixture's patient panel with the viewer's current height,
        // so they follow a resize of the viewer.
        h.buildLabels = [this](ToolkitImage& image) { ViewerLabels::build(image, panel, true, viewer.height()); };
        h.buildBlankLabels = [](ToolkitImage& image) { ViewerLabels::buildBlank(image); };
        h.askYesNo = [this](int message) {
            askedMessages << message;
            return answer;
        };
        QObject::connect(&tools, &ViewerTools::imageMenuRequested, [this](QPoint) { ++menus; });
        // Lets the tools spin the Qt event loop once when they need pending events delivered
        // during a test.
        h.processEvents = [] { QCoreApplication::processEvents(); };
    }

    // A stored image of the study: 200 x 100, value(x, y), added to the strip.
    QString addStored(const std::function<int(int, int)>& value = [](int x, int y) { return 100 + x + 2 * y; },
                      int width = 200, int height = 100)
    {
        // With the default value function, pixel (10, 5) holds 100 + 10 + 2 * 5 = 120. Larger x
        // and y always give larger values.
        ToolkitImage image = toolImage(width, height, value);
        image.setInstanceUid(NewUID());
        // Pixel Spacing of 0.5 by 0.5 gives the tools a physical scale for the stored pixels.
        image.setAttribute(0x0028, 0x0030, QStringLiteral("0.5\\0.5"));
        // The file is named after a fresh instance UID, so each call writes a new file and adds a
        // new strip entry.
        const QString path = context().settings.ImageStore + image.instanceUid() + QStringLiteral(".dcm");
        image.writeDicom(path);
        strip << path;
        return path;
    }

    ToolkitImage shown(int index = 1) const { return viewer.image(index); }

    void press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(&viewer, button, modifiers, at);
    }
    void release(Qt::MouseButton button, QPoint at) { QTest::mouseRelease(&viewer, button, Qt::NoModifier, at); }
    // A move with the button held, as the platform delivers it.
    void drag(Qt::MouseButton button, QPoint at)
    {
        // A move reports no button of its own. The held button goes in the buttons field, and
        // sendEvent delivers the event to the viewer synchronously.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewer.mapToGlobal(QPointF(at)), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer, &move);
    }
    void hover(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewer.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&viewer, &move);
    }
    void wheel(int delta, QPoint at)
    {
        // The delta is vertical angle delta, with 120 as one wheel notch. The final false marks
        // the scroll as not inverted.
        QWheelEvent event(QPointF(at), viewer.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewer, &event);
    }
};

}  // namespace station::test
