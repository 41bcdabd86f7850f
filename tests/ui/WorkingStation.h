#pragma once

#include "MainFormFixture.h"
#include "support/images/PictureFiles.h"
#include "dicom_toolkit/DicomTags.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "support/TestStation.h"
#include "ui/MainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace station::test {

// A loaded main window that a radiographer works with: pictures exposed
// through the inbox, thumbnails and images clicked, controls pressed, the
// stored files read back. The watcher ticks every 50 ms.
struct WorkingStation {
    TestStation station;
    std::unique_ptr<MainForm> form;
    int ended = 0;
    QList<int> informed;

    // prepare lays down station files before the window loads.
    explicit WorkingStation(bool touch = false, const std::function<void(TestStation&)>& prepare = {})
    {
        copyDatabaseTemplate(station);
        station.context().store.setText("GUI", "TouchScreen", touch ? "1" : "0");
        if (prepare)
            prepare(station);
        start();
    }
    ~WorkingStation()
    {
        if (form && !ended)
            form->ExitApplication();
    }
    // A fresh main window on the same station folder and settings (after an exit: the restart).
    void start()
    {
        form = std::make_unique<MainForm>(station.context());
        form->freeSpace = [] { return qint64(1) << 40; };
        form->endProcess = [this] { ++ended; };
        form->loadStation();
        form->router->inform = [this](int message) { informed << message; };
        form->inboxTimer.setInterval(50);
        form->inboxTimer.start();
    }
    void exit()
    {
        form->ExitApplication();
        form.reset();
        ended = 0;
    }
    QString inbox() const { return station.path("station/scans/"); }
    void waitForEmptyInbox()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QDir(inbox()).entryList(QDir::Files).isEmpty(), 5000);
    }
    // An exposure of width x height arrives in the inbox and joins the strip;
    // returns its stored file.
    QString expose(int width = 300, int height = 200)
    {
        const int before = form->strip->layout().visibleCount();
        writeTiff(inbox() + QStringLiteral("exposure%1.tif").arg(++exposures), patternSamples(width, height, 1, 4000),
                  {16, false, false, 1, 254});
        waitForEmptyInbox();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(form->strip->layout().visibleCount(), before + 1, 5000); }();
        return form->strip->layout().entry(form->strip->layout().lastVisible()).path;
    }
    // A DICOM file delivered to the inbox (a received image, a crop, a copy).
    QString deliver(ToolkitImage image)
    {
        const int before = form->strip->layout().visibleCount();
        image.writeDicom(inbox() + image.instanceUid() + QStringLiteral(".partial"));
        QFile::rename(inbox() + image.instanceUid() + QStringLiteral(".partial"),
                      inbox() + image.instanceUid() + QStringLiteral(".dcm"));
        waitForEmptyInbox();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(form->strip->layout().visibleCount(), before + 1, 5000); }();
        return form->strip->layout().entry(form->strip->layout().lastVisible()).path;
    }
    QString storedPath(int entry) const { return form->strip->layout().entry(entry).path; }
    ToolkitImage stored(int entry) const { return ToolkitImage::readDicom(storedPath(entry)); }
    QString storedUid(int entry) const { return QFileInfo(storedPath(entry)).completeBaseName(); }

    void clickThumbnail(int entry, Qt::MouseButton button = Qt::LeftButton)
    {
        QLabel* thumbnail = form->strip->ImgPrev(entry);
        ASSERT_NE(thumbnail, nullptr);
        ASSERT_TRUE(thumbnail->isVisible());
        QTest::mousePress(thumbnail, button, {}, thumbnail->rect().center());
        QTest::mouseRelease(thumbnail, button, {}, thumbnail->rect().center());
    }
    QPoint panelCentre(int viewerIndex) const { return form->mainViewer->panelRect(viewerIndex).center(); }
    // The viewer image shown in panel (1 = top left), by what the viewer draws.
    int viewerIndexInPanel(int panel) const
    {
        const DicomViewer& v = *form->mainViewer;
        for (int i = 1; i <= v.imageCount(); ++i) {
            if (!v.panelRect(i).isEmpty() && v.displayRect(i).isNull() && i - v.firstIndex() + 1 == panel)
                return i;
        }
        return 0;
    }
    void clickImage(int viewerIndex, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = panelCentre(viewerIndex);
        QTest::mousePress(form->mainViewer, button, {}, at);
        QTest::mouseRelease(form->mainViewer, button, {}, at);
    }
    void rightPress(QPoint at) { QTest::mousePress(form->mainViewer, Qt::RightButton, {}, at); }
    void rightMove(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), form->mainViewer->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(form->mainViewer, &move);
    }
    void rightRelease(QPoint at) { QTest::mouseRelease(form->mainViewer, Qt::RightButton, {}, at); }
    // A right-button window drag by (dx, dy) on the image in viewerIndex.
    void windowDrag(int viewerIndex, QPoint by)
    {
        const QPoint from = panelCentre(viewerIndex);
        rightPress(from);
        rightMove(from + by / 2);
        rightMove(from + by);
        rightRelease(from + by);
    }
    // Presses a routed control the way the user does: a visible, enabled button or menu entry.
    void press(const QString& name)
    {
        if (auto* button = form->findChild<QAbstractButton*>(name)) {
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            ASSERT_TRUE(button->isEnabled()) << name.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* action = form->findChild<QAction*>(name)) {
            ASSERT_TRUE(action->isEnabled()) << name.toStdString();
            action->trigger();
        } else {
            FAIL() << "no control " << name.toStdString();
        }
    }
    // Typed over whatever the comment box shows, umlauts included.
    void typeComment(const QString& text)
    {
        QPlainTextEdit* box = form->imageComment;
        box->setFocus();
        box->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
    }

    int exposures = 0;
};

// What a stored image carries of the user's edits.
struct StoredEdits {
    int rotation = 0;
    int flip = 0;
    int windowWidth = 0;
    QString comment;

    static StoredEdits of(const ToolkitImage& image)
    {
        return {image.attributeInt(tag::Rotation, 0), image.attributeInt(tag::FlipState, 0),
                qRound(image.attributeReal(tag::WindowWidth, 0)), image.attribute(tag::ImageComments)};
    }
};

}  // namespace station::test
