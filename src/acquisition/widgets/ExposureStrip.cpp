/*
 * Shows a StripLayout as widgets and turns presses and menu commands into layout changes and
 * signals. Three widget lists, imgPrev_, chkSend_ and lblImgInfo_, are indexed like the layout's
 * entries, and index 0 stays with the never-shown template. Every change goes to layout_ first;
 * sync() or syncPanel() then convert twips to pixel geometry. CreateThumbnailImage() adds an entry
 * from a DICOM file, and the popup commands act on layout_.popup, which a press on a thumbnail
 * sets.
 */
#include "acquisition/widgets/ExposureStrip.h"

#include "core/ErrorGuard.h"
#include "core/StationFolders.h"
#include "core/UidPath.h"
#include "dicom_toolkit/ToolkitImageList.h"
#include "dicom_toolkit/widgets/DicomViewer.h"
#include "viewing/ThumbnailPicture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

namespace station {

namespace {
constexpr int ThumbnailMargin = 4;
// The checkbox's side length, which is also the height of the information label.
constexpr int BoxSize = 18;
const QString InfoStyle = QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 150); padding: 0 2px; }");

// The selected thumbnail gets a plain 2-pixel box.
void setBorder(QLabel* thumbnail, bool on)
{
    thumbnail->setFrameStyle(on ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    thumbnail->setLineWidth(on ? 2 : 0);
}
}  // namespace

ExposureStrip::ExposureStrip(StationContext& context, PatientRecords& patients, CurrentStudy& study, QWidget* parent)
    : QWidget(parent), ctx_(context), patients_(patients), study_(study)
{
    setObjectName(QStringLiteral("ExposureStrip"));
    buildControls();
    // Creates the index-0 widgets so the lists line up with the layout's template. sync() never
    // shows them.
    ensureWidgets(0);
    sync();
}

ExposureStrip::~ExposureStrip() = default;

void ExposureStrip::buildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);

    PicturePreview = new QFrame(this);
    PicturePreview->setObjectName(QStringLiteral("PicturePreview"));
    PicturePreview->setFixedWidth(FrameWidth);
    PicturePreview->setAutoFillBackground(true);
    QPalette frame = PicturePreview->palette();
    frame.setColor(QPalette::Window, QColor(32, 32, 32));
    PicturePreview->setPalette(frame);
    // The resize event supplies layout_.frameHeight.
    PicturePreview->installEventFilter(this);

    // The inner panel that syncPanel() moves. Thumbnails are placed in its coordinates.
    PicturePreview1 = new QWidget(PicturePreview);
    PicturePreview1->setObjectName(QStringLiteral("PicturePreview1"));

    Shape1 = new QFrame(PicturePreview1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // Presses pass through the frame to the thumbnail under it.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->hide();

    Scrollbar1 = new QScrollBar(Qt::Vertical, this);
    Scrollbar1->setObjectName(QStringLiteral("Scrollbar1"));
    // The bar feeds the layout here. syncPanel() blocks the bar's signals, so writing the value
    // back does not call this again.
    connect(Scrollbar1, &QScrollBar::valueChanged, this, [this](int value) {
        layout_.setScrollValue(value);
        syncPanel();
    });

    cmdTouchPreviewUp = new QPushButton(QStringLiteral("▲"), this);
    cmdTouchPreviewUp->setObjectName(QStringLiteral("cmdTouchPreviewUp"));
    cmdTouchPreviewDown = new QPushButton(QStringLiteral("▼"), this);
    cmdTouchPreviewDown->setObjectName(QStringLiteral("cmdTouchPreviewDown"));
    connect(cmdTouchPreviewUp, &QPushButton::clicked, this, [this] {
        layout_.scrollUp();
        syncPanel();
    });
    connect(cmdTouchPreviewDown, &QPushButton::clicked, this, [this] {
        layout_.scrollDown();
        syncPanel();
    });

    grid->addWidget(PicturePreview, 0, 0, 1, 2);
    grid->addWidget(Scrollbar1, 0, 2);
    grid->addWidget(cmdTouchPreviewUp, 1, 0);
    grid->addWidget(cmdTouchPreviewDown, 1, 1);
    cmdSendIMGs = new QPushButton(QStringLiteral("Send image(s)"), this);
    cmdSendIMGs->setObjectName(QStringLiteral("cmdSendIMGs"));
    grid->addWidget(cmdSendIMGs, 2, 0, 1, 3);
    grid->setRowStretch(0, 1);
    // The strip is as wide as a thumbnail with its margins and the bar, however wide the window.
    setFixedWidth(FrameWidth + grid->spacing() + Scrollbar1->sizeHint().width());
}

void ExposureStrip::ensureWidgets(int index)
{
    // Creates widgets for every missing index up to and including index, so a jump of several
    // indices is also filled.
    while (imgPrev_.size() <= index) {
        const int i = int(imgPrev_.size());
        auto* picture = new QLabel(PicturePreview1);
        picture->setObjectName(QStringLiteral("ImgPrev_%1").arg(i));
        picture->setScaledContents(true);
        picture->setAutoFillBackground(true);
        QPalette pal = picture->palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, QColor(255, 255, 255));
        picture->setPalette(pal);
        picture->installEventFilter(this);
        picture->hide();

        auto* box = new QCheckBox(PicturePreview1);
        box->setObjectName(QStringLiteral("chkSend_%1").arg(i));
        box->setFixedSize(BoxSize, BoxSize);
        box->hide();
        // Writes the tick back only for an entry the layout already has.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (i < layout_.count())
                layout_.entry(i).checked = on;
        });

        auto* info = new QLabel(PicturePreview1);
        info->setObjectName(QStringLiteral("lblImgInfo_%1").arg(i));
        info->setAttribute(Qt::WA_TransparentForMouseEvents);
        info->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
        QFont font = info->font();
        font.setPointSize(8);
        info->setFont(font);
        info->hide();

        imgPrev_ << picture;
        chkSend_ << box;
        lblImgInfo_ << info;
    }
    // Keeps the selection frame above newly created labels.
    Shape1->raise();
}

void ExposureStrip::CreateThumbnailImage(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        // A missing file adds no entry.
        emit failed(ctx_.messages.text(38));
        return;
    }
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm CreateThumbnailImage"));
    ToolkitImageList list;
    guard.step([&] {
        ctx_.debug(QStringLiteral("Reading DICOM image."));
        list.read(path);
        ctx_.debug(QStringLiteral("OK"));
    });
    guard.step([&] {
        // An image of another study ends the one on screen and its patient;
        // so does any image while no study is current and the viewer is empty.
        const QString uid = list.item(1).studyUid();
        const bool shown = viewer && viewer->imageCount() > 0;
        // With images in the viewer, the new image is compared with the study of the viewer's
        // first image. With an empty viewer, any image counts as another study while no
        // StudyInstanceUID is set.
        const bool otherStudy = shown ? uid != viewer->image(1).studyUid() : study_.StudyInstanceUID.isEmpty();
        if (otherStudy) {
            patients_.ClearStudy();
            patients_.ClearPatientInformation();
            list.clear();
            list.read(path);
        }
    });
    ctx_.debug(QStringLiteral("Creating preview image"));

    int last = 0;
    // newIndex() comes before ensure(), so index is the layout's old count and, after ensure(),
    // its last entry. The widget lists are then grown to match.
    const int index = layout_.newIndex(&last);
    layout_.ensure(index);
    ensureWidgets(index);
    StripLayout::Entry& entry = layout_.entry(index);

    guard.step([&] {
        const ToolkitImage image = list.item(1);
        // (0019,0019) is passed as the body part and (0019,0024) as the marker; whether
        // (0019,0024) is present at all decides hasProcessingMarker.
        const bool marked = image.hasAttribute(0x0019, 0x0024);
        entry.info = StripLayout::informationLine(image.attribute(0x0019, 0x0019), marked,
                                                  image.attribute(0x0019, 0x0024));
        entry.checked = StripLayout::sendMark(ctx_.settings.AutoCheckSend, marked, image.attribute(0x0019, 0x0024));
    });
    // Sets the entry's size, which place() needs next to find the bottom and grow the panel.
    guard.step([&] { showThumbnailPicture(index, list.item(1)); });
    entry.path = path;
    guard.step([&] { layout_.place(index, last); });
    entry.visible = true;
    layout_.select(index);
    sync();
    ctx_.debug(QStringLiteral("OK"));

    guard.step([&] {
        // The path is that of the entry just created. It is passed on only when no viewer exists,
        // the viewer is empty, or batchOpen is false.
        if (!viewer || viewer->imageCount() == 0 || !batchOpen)
            emit newestImageAdded(layout_.entry(layout_.count() - 1).path);
    });
    guard.step([&] { showCount(); });
}

void ExposureStrip::showThumbnailPicture(int index, ToolkitImage image)
{
    // The thumbnail is exported as a JPEG named after the instance UID in ImageStore.
    const QString picture = UidPath::fileIn(ctx_.settings.ImageStore, image.instanceUid(), QStringLiteral(".jpg"));
    ThumbnailPicture::ExportFile(image, picture, ctx_.logger);
    if (!loadThumbnailPicture(index, picture))
        throw StationError(StationError::FileNotFound, QStringLiteral("File not found: ") + picture);
    StripLayout::Entry& entry = layout_.entry(index);
    const QPixmap shown = imgPrev_[index]->pixmap();
    // Example: a 125×160-pixel picture gives an entry of 1875×2400 twips.
    entry.width = shown.width() * StripLayout::TwipsPerPixel;
    entry.height = shown.height() * StripLayout::TwipsPerPixel;
}

bool ExposureStrip::loadThumbnailPicture(int index, const QString& picture)
{
    // Read afresh: a picture rewritten under the same name within a second
    // must not come back from the pixmap cache.
    const QPixmap pixmap = QPixmap::fromImage(QImage(picture));
    if (pixmap.isNull())
        return false;
    imgPrev_[index]->setPixmap(pixmap);
    return true;
}

void ExposureStrip::reloadThumbnail(const QString& instanceUid)
{
    if (instanceUid.isEmpty())
        return;
    // Only the first visible entry whose path holds the UID is reloaded. If the picture fails to
    // load, the size stays as it was.
    for (int n = 1; n < layout_.count() && n < imgPrev_.size(); ++n) {
        const StripLayout::Entry& entry = layout_.entry(n);
        if (!entry.visible || !entry.path.contains(instanceUid))
            continue;
        if (!loadThumbnailPicture(n, ctx_.settings.ImageStore + instanceUid + QStringLiteral(".jpg")))
            return;
        const QPixmap shown = imgPrev_[n]->pixmap();
        // Entries below move by the change in height.
        layout_.resize(n, shown.width() * StripLayout::TwipsPerPixel, shown.height() * StripLayout::TwipsPerPixel);
        sync();
        return;
    }
}

void ExposureStrip::showCount()
{
    // Example: three visible entries give "3 " followed by imagesWord.
    emit imageCountChanged(QString::number(layout_.visibleCount()) + QLatin1Char(' ') + imagesWord);
}

void ExposureStrip::setSelectedThumbnail(int index)
{
    layout_.select(index);
    sync();
}

void ExposureStrip::UpdateStripScrollbar()
{
    layout_.UpdateStripScrollbar();
    syncPanel();
}

void ExposureStrip::ScrollStripIntoView(int top, int height)
{
    layout_.ScrollStripIntoView(top, height);
    syncPanel();
}

void ExposureStrip::PreviewPopupCheck()
{
    layout_.checkAll(true);
    sync();
}

void ExposureStrip::PreviewPopupCheckOriginals()
{
    layout_.checkOriginals();
    sync();
}

void ExposureStrip::PreviewPopupUncheck()
{
    layout_.checkAll(false);
    sync();
}

void ExposureStrip::PreviewPopupDelete()
{
    const int p = layout_.popup;
    // Acts on the entry the last press chose; with no valid popup index nothing happens.
    if (p < 0 || p >= layout_.count())
        return;
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm PreviewPopupDelete"));
    PendingMove pending;
    // The shown image is saved before anything is removed; settle() gets the result only after the
    // entry is gone.
    guard.step([&] {
        if (shownImage)
            pending = shownImage->saveShownImage();
    });
    guard.step([&] {
        if (!viewer || viewer->imageCount() == 0)
            return;
        const QString uid = viewer->currentImage().instanceUid();
        // The viewer is told only when its current image belongs to the entry being removed.
        if (!uid.isEmpty() && layout_.entry(p).path.contains(uid)) {
            emit shownEntryRemoved();
        }
    });
    guard.step([&] {
        imgPrev_[p]->clear();
        layout_.remove(p);
        hideSelectionFrame();
        layout_.popup = -1;
        sync();
    });
    guard.step([&] {
        if (shownImage)
            shownImage->settle(pending);
    });
    guard.step([&] { showCount(); });
}

void ExposureStrip::PreviewPopupDeleteChecked()
{
    // Removed entries stay in the list, only hidden, so indices keep their meaning while this loop
    // deletes. processEvents() keeps the window responsive between deletions.
    for (int i = 0; i < layout_.count(); ++i) {
        QCoreApplication::processEvents();
        if (layout_.entry(i).visible && layout_.entry(i).checked) {
            layout_.popup = i;
            PreviewPopupDelete();
        }
    }
}

bool ExposureStrip::RemoveThumbnail(const QString& instanceUid)
{
    // Every path contains the empty text: without a UID nothing is removed.
    if (instanceUid.isEmpty())
        return false;
    for (int n = 1; n < layout_.count(); ++n) {
        QCoreApplication::processEvents();
        // A removed entry's path is empty, so only live entries match, and only the first match is
        // removed.
        if (layout_.entry(n).path.contains(instanceUid)) {
            layout_.popup = n;
            PreviewPopupDelete();
            break;
        }
    }
    return false;
}

void ExposureStrip::PerformMouseDownOnThumbnail(int index, Qt::MouseButton button)
{
    ImgPrev_MouseDown(index, button);
}

void ExposureStrip::ImgPrev_MouseDown(int index, Qt::MouseButton button)
{
    // The template and any out-of-range index are ignored.
    if (index < 1 || index >= layout_.count())
        return;
    layout_.popup = index;
    if (button == Qt::RightButton) {
        // The frame takes Shape1's current colour and marks the entry the menu will act on.
        placeSelectionFrame(index, Shape1->palette().color(QPalette::WindowText));
        emit popupMenuRequested(index, QCursor::pos());
        return;
    }
    emit thumbnailPressed(index, button);
}

void ExposureStrip::placeSelectionFrame(int index, const QColor& colour)
{
    if (index < 0 || index >= imgPrev_.size())
        return;
    // Recorded so that sync() can keep the frame over its thumbnail after entries move.
    shapeIndex_ = index;
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::WindowText, colour);
    Shape1->setPalette(pal);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(3);
    Shape1->setGeometry(imgPrev_[index]->geometry());
    Shape1->raise();
    Shape1->show();
}

void ExposureStrip::hideSelectionFrame()
{
    Shape1->hide();
    shapeIndex_ = -1;
}

void ExposureStrip::removeThumbnails()
{
    // Deletes from the end down to 1, so the index-0 widgets remain and the lists stay parallel to
    // the layout after removeEntries(). The panel and the scroll position are left to resetStrip()
    // and resetScroll().
    for (int i = int(imgPrev_.size()) - 1; i >= 1; --i) {
        imgPrev_[i]->hide();
        QCoreApplication::processEvents();
        delete imgPrev_.takeAt(i);
        delete chkSend_.takeAt(i);
        delete lblImgInfo_.takeAt(i);
    }
    layout_.removeEntries();
    hideSelectionFrame();
    sync();
}

void ExposureStrip::resetStrip()
{
    layout_.reset();
    sync();
}

void ExposureStrip::resetScroll()
{
    layout_.setScrollValue(0);
    syncPanel();
}

bool ExposureStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PicturePreview && event->type() == QEvent::Resize) {
        // The layout counts the frame in twips.
        layout_.frameHeight = PicturePreview->height() * StripLayout::TwipsPerPixel;
        layout_.UpdateStripScrollbar();
        sync();
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto* picture = qobject_cast<QLabel*>(watched);
        const int index = picture ? int(imgPrev_.indexOf(picture)) : -1;
        // A press on a real thumbnail is consumed here; the template's label and other widgets
        // fall through.
        if (index >= 1) {
            ImgPrev_MouseDown(index, static_cast<QMouseEvent*>(event)->button());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExposureStrip::syncPanel()
{
    // Example: a scroll value of 20 means panelTop is -300 twips, so the panel sits at y = -20.
    PicturePreview1->setGeometry(0, StripLayout::pixels(layout_.panelTop), PicturePreview->width(),
                                 StripLayout::pixels(layout_.panelHeight));
    // Setting the range and value must not call the valueChanged handler again.
    const QSignalBlocker block(Scrollbar1);
    Scrollbar1->setRange(StripLayout::scrollMin, layout_.scrollMax);
    Scrollbar1->setPageStep(layout_.largeChange);
    Scrollbar1->setSingleStep(layout_.smallChange);
    Scrollbar1->setValue(layout_.scrollValue);
}

void ExposureStrip::sync()
{
    syncPanel();
    for (int i = 1; i < layout_.count() && i < imgPrev_.size(); ++i) {
        const StripLayout::Entry& e = layout_.entry(i);
        const int w = StripLayout::pixels(e.width);
        const int h = StripLayout::pixels(e.height);
        // Each picture is centred across the frame's width: a 125-pixel picture in a 135-pixel
        // frame sits at x = 5.
        const int x = (PicturePreview->width() - w) / 2;
        const int y = StripLayout::pixels(e.top);
        QLabel* picture = imgPrev_[i];
        picture->setGeometry(x, y, w, h);
        setBorder(picture, e.bordered);
        picture->setVisible(e.visible);

        QCheckBox* box = chkSend_[i];
        box->move(x + 2, y);
        {
            const QSignalBlocker block(box);
            box->setChecked(e.checked);
        }
        box->setVisible(e.visible);

        QLabel* info = lblImgInfo_[i];
        if (info->text() != e.info) {
            info->setText(e.info);
            // An empty line leaves the picture uncovered.
            info->setStyleSheet(e.info.isEmpty() ? QStringLiteral("QLabel { background: transparent; }") : InfoStyle);
        }
        // The label begins after the box and 4 spare pixels. Example: a 125-pixel picture gives it
        // 101 pixels, and it never gets a negative width.
        info->setGeometry(x + BoxSize + 4, y, std::max(0, w - BoxSize - 6), BoxSize);
        info->setVisible(e.visible);
        // Keeps the checkbox above its picture.
        if (e.visible)
            box->raise();
    }
    // The frame follows its thumbnail when the entries move.
    if (shapeIndex_ >= 1 && shapeIndex_ < imgPrev_.size())
        Shape1->setGeometry(imgPrev_[shapeIndex_]->geometry());
    Shape1->raise();
}

}  // namespace station
