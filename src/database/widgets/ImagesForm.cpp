/*
 * Builds and drives the modeless image list window. The constructor lays out the grid, the
 * preview, the buttons and the key filter. load() then restores the saved placement, applies the
 * captions and fills one row per image that the query returns from the patient database. Each row
 * action turns a row's hidden instance UID into a stored .dcm path through storedImage(). It hands
 * that path on as a signal (openImage, showImage or removeFromStrip), so the window never touches
 * the exposure strip itself. Deletion goes through StoredImageRemoval and drops only the rows it
 * reports as removed. Closing saves the geometry in twips under the name load() reads.
 */
#include "database/widgets/ImagesForm.h"

#include "core/CaptionLoader.h"
#include "core/DateTexts.h"
#include "core/ErrorGuard.h"
#include "core/MessageCache.h"
#include "core/Settings.h"
#include "core/StationFolders.h"
#include "core/StationIdentity.h"
#include "core/Twips.h"
#include "core/UidPath.h"
#include "core/WindowPlacement.h"
#include "database/CurrentStudy.h"
#include "database/PatientDatabase.h"
#include "database/StoredImageRemoval.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QVBoxLayout>

namespace station {

namespace {
// Source name for errors logged by load() and loadCaptions(), so both report under the form's
// load.
const QString LoadSource = QStringLiteral("ImagesForm Form_Load");
// Key under which applyPlacement() reads, and closeEvent() writes, the window geometry.
const QString PlacementName = QStringLiteral("ImageListForm");
}  // namespace

ImagesForm::ImagesForm(DatabaseWindowContext& context, ImageListQuery query, QWidget* owner)
    : QDialog(owner), ctx_(context), query_(std::move(query))
{
    setObjectName(QStringLiteral("ImagesForm"));
    // Closing destroys the form; closeEvent() still runs first and saves the placement.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Only a given owner lends its icon; a form without an owner keeps the default icon.
    if (owner)
        setWindowIcon(owner->windowIcon());
    buildControls();
    connect(openButton, &QPushButton::clicked, this, &ImagesForm::openSelectedImages);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(imageGrid, &QTreeWidget::itemDoubleClicked, this, &ImagesForm::showImageOfRow);
    // The preview follows the current item, so moving with the keyboard updates the thumbnail as
    // well as clicking does.
    connect(imageGrid, &QTreeWidget::currentItemChanged, this, &ImagesForm::showPreview);
}

void ImagesForm::buildControls()
{
    // Default size of 9000 by 5000 twips; applyPlacement() replaces it when a saved size exists.
    resize(Twips::toPixels(9000), Twips::toPixels(5000));
    imageGrid = new QTreeWidget(this);
    imageGrid->setObjectName(QStringLiteral("lvImgList"));
    imageGrid->setColumnCount(ColumnCount);
    imageGrid->setRootIsDecorated(false);
    imageGrid->setUniformRowHeights(true);
    // Extended selection lets Open and Delete act on several rows at once.
    imageGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    imageGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    imageGrid->setAllColumnsShowFocus(true);
    QFont grid(QStringLiteral("Tahoma"), 14);
    imageGrid->setFont(grid);
    // Rows twice as high as the font, with the archive mark at that size.
    const int rowHeight = 2 * QFontInfo(grid).pixelSize();
    // The mark is 4 pixels smaller than the row; a 19-pixel font, for example, gives 38-pixel rows
    // and 34-pixel marks.
    imageGrid->setIconSize(QSize(rowHeight - 4, rowHeight - 4));
    // The item height is set through the style sheet so that every row gets the doubled height.
    imageGrid->setStyleSheet(QStringLiteral("QTreeWidget::item { height: %1px; }").arg(rowHeight));
    // The number and UID columns stay hidden; the UID column is how every action finds the image
    // behind a row.
    imageGrid->setColumnHidden(NumberColumn, true);
    imageGrid->setColumnHidden(UidColumn, true);
    // Default header texts; loadCaptions() may replace the first four.
    imageGrid->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Bodypart"),
                                QStringLiteral("Archived"), QStringLiteral("InstanceUID")});

    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("picPreview"));
    // A 125-pixel thumbnail area plus 4 pixels for the sunken frame.
    preview->setFixedSize(125 + 4, 125 + 4);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Panel);
    preview->setFrameShadow(QFrame::Sunken);
    // Hidden until showPreview() finds a thumbnail for the current row.
    preview->hide();

    openButton = new QPushButton(QStringLiteral("Open"), this);
    openButton->setObjectName(QStringLiteral("cmdOpen"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(imageGrid, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(preview);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // The window sees the keys before its controls.
    for (QWidget* w : std::initializer_list<QWidget*>{this, imageGrid, preview, openButton, closeButton})
        w->installEventFilter(this);

    // Both archive marks are loaded once; load() takes index 1 for archived images and 0
    // otherwise.
    const QString icons = ctx_.appFolder + QStringLiteral("/icons/");
    archivedIcons_[0] = QIcon(icons + QStringLiteral("notarchived.svg"));
    archivedIcons_[1] = QIcon(icons + QStringLiteral("archived.svg"));
}

void ImagesForm::loadCaptions()
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    CaptionLoader captions(ctx_.texts);
    for (QPushButton* b : {closeButton, openButton})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    // Caption keys count from 1 and header sections from 0, so Column_1 lands on section 0, the
    // hidden number column, and Column_4 on section 3, the archive column.
    for (int column = 1; column <= 4; ++column)
        captions.component(QStringLiteral("lvImgList.Column_%1").arg(column), [this, column](const QString& t) {
            imageGrid->headerItem()->setText(column - 1, t);
        });
    captions.logFirstFailure(guard);
}

void ImagesForm::applyPlacement()
{
    const WindowPlacement p = WindowPlacement::LoadWindowPlacement(ctx_.store, ctx_.logger, PlacementName);
    // A saved size places and sizes the window from twips; without one, the window keeps its built
    // size at position 0,0.
    if (p.hasSize()) {
        move(Twips::toPixels(p.Left), Twips::toPixels(p.Top));
        resize(Twips::toPixels(p.Width), Twips::toPixels(p.Height));
    } else {
        move(0, 0);
    }
}

void ImagesForm::load()
{
    ErrorGuard guard(ctx_.logger, LoadSource);
    // Placement runs as its own guarded step, apart from the database step below.
    guard.step([&] { applyPlacement(); });
    loadCaptions();
    guard.step([&] {
        // The database is opened inside the step and closed after it, whether or not the rows were
        // filled.
        ctx_.database.OpenPatientDatabase();
        const QList<ImageRecord> images = query_.images(ctx_.database);
        QList<QTreeWidgetItem*> rows;
        for (const ImageRecord& image : images) {
            auto* row = new QTreeWidgetItem;
            // Rows are numbered from 1 in query order, counting the rows built so far.
            row->setText(NumberColumn, QString::number(rows.size() + 1));
            // The time text is date, " - ", time; an invalid date or time leaves its side empty,
            // so a row without a study date starts with " - ".
            row->setText(TimeColumn, (image.StudyDate.isValid() ? DateTexts::generalDate(image.StudyDate) : QString())
                                         + QStringLiteral(" - ")
                                         + (image.ImageTime.isValid() ? DateTexts::longTime(image.ImageTime)
                                                                      : QString()));
            row->setText(BodypartColumn, image.Bodypart);
            row->setIcon(ArchivedColumn, archivedIcons_[image.isArchived() ? 1 : 0]);
            row->setText(UidColumn, image.InstanceUID);
            rows << row;
        }
        // Rows go in as one batch after the loop, so the grid is filled once.
        imageGrid->addTopLevelItems(rows);
    });
    // Sizes columns 0 to 3 to their contents; the UID column is left as it is.
    for (int column = NumberColumn; column <= ArchivedColumn; ++column)
        imageGrid->resizeColumnToContents(column);
    ctx_.database.ClosePatientDatabase();
}

QString ImagesForm::uidOf(int row) const
{
    const QTreeWidgetItem* item = imageGrid->topLevelItem(row);
    // An out-of-range row gives an empty UID.
    return item ? item->text(UidColumn) : QString();
}

QString ImagesForm::storedImage(const QString& uid) const
{
    // The store file is named from the UID with a .dcm suffix.
    const QString path = UidPath::fileIn(ctx_.settings.ImageStore, uid, QStringLiteral(".dcm"));
    if (!QFile::exists(path)) {
        const QString saved = UidPath::fileIn(StationFolders(ctx_.appFolder).exportFolder(), uid, QStringLiteral(".dcm"));
        // When the store lacks the file but the export folder holds it, the copy is moved back
        // into the store, and a failed move throws PathFileAccessError. When neither place has the
        // file, the store path is still returned.
        if (QFile::exists(saved) && !StationFolders::moveReplacing(saved, path))
            throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + path);
    }
    return path;
}

void ImagesForm::openSelectedImages()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ImagesFrom cmdOpen_Click"));
    // Open stays disabled through the loop, so a click handled during processEvents() cannot start
    // a second pass.
    openButton->setEnabled(false);
    QList<QTreeWidgetItem*> selected;
    // Selected rows are gathered in grid order, so the images open in list order.
    for (int i = 0; i < imageGrid->topLevelItemCount(); ++i) {
        if (imageGrid->topLevelItem(i)->isSelected())
            selected << imageGrid->topLevelItem(i);
    }
    // Only more than one row counts as a batch; a single row opens with batch mode off.
    const bool batch = selected.size() > 1;
    if (batch)
        emit batchOpenChanged(true);
    for (QTreeWidgetItem* row : selected) {
        // Each row runs as a separate guarded step.
        guard.step([&] {
            const QString path = storedImage(row->text(UidColumn));
            // Lets the window repaint and handle events between images.
            QCoreApplication::processEvents();
            emit openImage(path);
        });
    }
    if (batch)
        emit batchOpenChanged(false);
    openButton->setEnabled(true);
}

void ImagesForm::showImageOfRow(QTreeWidgetItem* row)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("ImagesFrom lvImgList_DblClick"));
    if (!row)
        return;
    guard.step([&] {
        // Records the list's row count in the current study before the image is shown.
        ctx_.study.ImageNumber = imageGrid->topLevelItemCount();
        emit showImage(storedImage(row->text(UidColumn)));
    });
}

void ImagesForm::showPreview()
{
    const QTreeWidgetItem* row = imageGrid->currentItem();
    QPixmap picture;
    // Only a row whose hidden text passes the UID check builds a path to its .jpg thumbnail in the
    // store.
    if (row && UidPath::isValidUid(row->text(UidColumn)))
        picture = QPixmap(UidPath::fileIn(ctx_.settings.ImageStore, row->text(UidColumn), QStringLiteral(".jpg")));
    preview->setPixmap(picture);
    // A missing or unreadable thumbnail leaves a null pixmap, which hides the preview box.
    preview->setVisible(!picture.isNull());
}

void ImagesForm::selectAllRows()
{
    imageGrid->selectAll();
    imageGrid->setFocus();
}

void ImagesForm::deleteSelectedImages()
{
    // The selection is sorted into grid order below, so rows leave the strip from top to bottom.
    QList<QTreeWidgetItem*> selected = imageGrid->selectedItems();
    if (selected.isEmpty())
        return;
    // Nothing is removed unless the user answers Yes.
    if (QMessageBox::question(this, ctx_.identity.ApplicationTitle, ctx_.messages.text(44),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    std::sort(selected.begin(), selected.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return imageGrid->indexOfTopLevelItem(a) < imageGrid->indexOfTopLevelItem(b);
    });
    ErrorGuard guard(ctx_.logger, QStringLiteral("ImagesForm lvImgList_KeyDown"));
    QStringList uids;
    for (QTreeWidgetItem* row : selected) {
        uids << row->text(UidColumn);
        // The strip lets go of the image before its file goes.
        guard.step([&] { emit removeFromStrip(row->text(UidColumn)); });
    }
    StoredImageRemoval::Outcome outcome;
    // The removal runs with the database open; its outcome tells which UIDs went and which files
    // stayed.
    guard.step([&] {
        ctx_.database.OpenPatientDatabase();
        outcome = StoredImageRemoval(ctx_.database, ctx_.appFolder, ctx_.settings.ImageStore).remove(uids, {});
    });
    // Each file left behind is logged as an access error under this guard's source.
    for (const QString& file : outcome.filesLeft)
        ctx_.logger.logError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + file,
                             guard.source());
    // Only rows whose UID the removal reports as removed leave the grid; the others stay listed.
    for (QTreeWidgetItem* row : selected) {
        if (outcome.removed.contains(row->text(UidColumn)))
            delete row;
    }
    // Closed even when the removal step failed.
    ctx_.database.ClosePatientDatabase();
}

bool ImagesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must equal Control exactly, so Ctrl+Shift+A is not taken.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            selectAllRows();
            return true;
        }
        // Delete is consumed only when rows are selected; otherwise it goes on to the control.
        if (key->key() == Qt::Key_Delete && !imageGrid->selectedItems().isEmpty()) {
            deleteSelectedImages();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ImagesForm::closeEvent(QCloseEvent* event)
{
    // The geometry is saved in twips, so applyPlacement() reads the same units back.
    const QRect frame = geometry();
    WindowPlacement::SaveWindowPlacement(ctx_.store, PlacementName, Twips::fromPixels(frame.x()),
                                         Twips::fromPixels(frame.y()), Twips::fromPixels(frame.width()),
                                         Twips::fromPixels(frame.height()));
    QDialog::closeEvent(event);
}

}  // namespace station
