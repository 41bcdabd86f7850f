/*
 * Modal worklist window that drives WorklistLoader and WorklistApply. The first show triggers
 * activate(), which refreshes captions, clears the list, sets up the optional DICOM log and starts
 * a load. The loader's loaded or failed signal then either fills the model or closes the window.
 * Apply or a double-click takes the current row, asks whether to join a study already stored under
 * its accession number, and applies it. Log lines are buffered and flushed on a short timer, and
 * done() cancels the load and saves the window placement in twips.
 */
#include "worklist/widgets/WorklistForm.h"

#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"
#include "core/MessageCache.h"
#include "core/SettingsStore.h"
#include "core/WindowPlacement.h"
#include "dicom_toolkit/DicomLog.h"
#include "worklist/WorklistLoader.h"

#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace station {

namespace {
// Key under which the window placement is loaded and saved.
const QString Placement = QStringLiteral("WorklistForm");
constexpr int TwipsPerPixel = 15;

int pixels(int twips)
{
    // Placement values and default sizes are kept in twips; 12750 twips becomes 850 pixels.
    return int(std::nearbyint(double(twips) / TwipsPerPixel));
}

// Header keys of the columns; the middle name keeps its built-in caption.
const char* const ColumnKeys[WorklistEntry::ColumnCount] = {
    "lvWorklist.Column_1", "lvWorklist.Column_2", "lvWorklist.Column_3", nullptr, "lvWorklist.Column_5",
    "lvWorklist.Column_6", "lvWorklist.Column_7", "lvWorklist.Column_8", "lvWorklist.Column_9",
    "lvWorklist.Column_10",
};
}  // namespace

WorklistForm::WorklistForm(WorklistLoader& loader, WorklistApply& apply, WorklistApply::Mode mode,
                           const WorklistSettings& settings, const Logger& logger, const SettingsStore& store,
                           LanguageTexts& texts, const MessageCache& messages, const QString& applicationTitle,
                           QWidget* parent)
    : QDialog(parent), loader_(loader), apply_(apply), mode_(mode), settings_(settings), logger_(logger),
      store_(store), texts_(texts), messages_(messages), title_(applicationTitle)
{
    setObjectName(QStringLiteral("WorklistForm"));
    setWindowTitle(QStringLiteral("Worklist"));
    setModal(true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabWorklist"));
    list_ = new QTreeView;
    list_->setObjectName(QStringLiteral("lvWorklist"));
    list_->setModel(&model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(false);
    tabs_->addTab(list_, QStringLiteral("Query"));
    logView_ = new QPlainTextEdit;
    logView_->setObjectName(QStringLiteral("DicomLog1"));
    logView_->setReadOnly(true);
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs_->addTab(logView_, QStringLiteral("DICOM"));
    // Tab 1 is the DICOM log. It stays hidden unless showLogTab is set, although the log may still
    // be written to file.
    tabs_->setTabVisible(1, settings_.showLogTab);

    applyButton_ = new QPushButton(QStringLiteral("Apply"));
    applyButton_->setObjectName(QStringLiteral("cmdApply"));
    applyButton_->setDefault(true);
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"));
    refreshButton_->setObjectName(QStringLiteral("cmdRefresh"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton_);
    buttons->addWidget(refreshButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);

    connect(applyButton_, &QPushButton::clicked, this, &WorklistForm::applySelected);
    connect(list_, &QTreeView::doubleClicked, this, &WorklistForm::applySelected);
    connect(refreshButton_, &QPushButton::clicked, this, &WorklistForm::activate);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // A header click makes its column the sort key; the order stays ascending.
    connect(list_->header(), &QHeaderView::sectionClicked, &model_, &WorklistModel::sortByColumn);
    connect(&loader_, &WorklistLoader::loaded, this, &WorklistForm::showEntries);
    connect(&loader_, &WorklistLoader::failed, this, &WorklistForm::showFailure);

    // The default size is 850 by 360 pixels, used when no stored placement has a size.
    resize(pixels(12750), pixels(5400));
    ErrorGuard guard(logger_, QStringLiteral("WorklistForm Form_Load"));
    guard.step([&] {
        const WindowPlacement placement = WindowPlacement::LoadWindowPlacement(store_, logger_, Placement);
        if (placement.hasSize()) {
            // Stored values are twips and are converted back; for example, a Width of 12750
            // restores a width of 850 pixels.
            move(pixels(placement.Left), pixels(placement.Top));
            resize(pixels(placement.Width), pixels(placement.Height));
        } else {
            // Without a stored size, the window keeps the default size and moves to the screen's
            // top left.
            move(0, 0);
        }
    });
}

WorklistForm::~WorklistForm()
{
    // Also stops the loader if the window is destroyed without passing through done().
    loader_.cancel();
}

void WorklistForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loaded once the window is on the screen; Refresh loads again.
    if (!activated_) {
        activated_ = true;
        // A zero-delay timer runs activate() after showEvent returns, once the window has been
        // shown.
        QTimer::singleShot(0, this, &WorklistForm::activate);
    }
}

void WorklistForm::loadCaptions()
{
    ErrorGuard guard(logger_, QStringLiteral("WorklistForm Form_Activate"));
    LanguageTexts::Batch batch(texts_);
    auto caption = [&](QPushButton* button, const QString& text) {
        if (!text.isEmpty())
            button->setText(text);
    };
    guard.step([&] {
        const QString text = texts_.ComponentText(QStringLiteral("WorklistForm"));
        if (!text.isEmpty())
            setWindowTitle(text);
    });
    guard.step([&] { caption(applyButton_, texts_.ComponentText(QStringLiteral("cmdApply"))); });
    guard.step([&] { caption(refreshButton_, texts_.ComponentText(QStringLiteral("cmdRefresh"))); });
    guard.step([&] { caption(cancelButton_, texts_.ComponentText(QStringLiteral("cmdCancel"))); });
    QStringList headers;
    for (int c = 0; c < WorklistEntry::ColumnCount; ++c) {
        QString text;
        if (ColumnKeys[c])
            guard.step([&] { text = texts_.ComponentText(QString::fromLatin1(ColumnKeys[c])); });
        // The fallback is the model's current header, so a caption taken earlier stays when a
        // later look-up fails.
        headers << (text.isEmpty() ? model_.header(c) : text);
    }
    model_.setHeaders(headers);
    auto tab = [&](int index, const QString& text) {
        if (!text.isEmpty())
            tabs_->setTabText(index, text);
    };
    guard.step([&] { tab(0, texts_.ComponentText(QStringLiteral("tabWorklist_0"))); });
    guard.step([&] { tab(1, texts_.ComponentText(QStringLiteral("tabWorklist_1"))); });
}

void WorklistForm::setLoading(bool loading)
{
    // Apply and Refresh are off while loading. applySelected() also checks the loader itself,
    // which covers the double-click path.
    applyButton_->setEnabled(!loading);
    refreshButton_->setEnabled(!loading);
    if (loading)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    // Cancel keeps the normal cursor: it is the way out of a slow node.
    cancelButton_->setCursor(Qt::ArrowCursor);
}

void WorklistForm::activate()
{
    loadCaptions();
    setLoading(true);
    // Cleared before loading, so rows of the previous list cannot be applied while the new one
    // arrives.
    model_.clear();
    // The log formats every message of the exchange, which makes a long list
    // many times slower: it is kept only where it is read, in the DICOM tab
    // or the log file.
    if (!dicomLog_ && (settings_.showLogTab || settings_.writeLog)) {
        // Created once and kept for the window's lifetime; later activations only reconfigure it.
        dicomLog_ = std::make_unique<DicomLog>();
        logView_->setMaximumBlockCount(LogViewLines);
        connect(dicomLog_.get(), &DicomLog::entryAdded, this, &WorklistForm::queueLogLine);
        // Single-shot and restarted by queueLogLine only when idle, so lines pile up for at most
        // 200 ms before one append.
        logFlush_.setInterval(200);
        logFlush_.setSingleShot(true);
        connect(&logFlush_, &QTimer::timeout, this, &WorklistForm::flushLogLines);
    }
    if (dicomLog_) {
        dicomLog_->setCategoryMask(63);
        dicomLog_->setSizeLimit(LogViewLines);
        // Opens the file only when not already logging to it, so a Refresh does not reopen it.
        if (settings_.writeLog && !dicomLog_->isLoggingToFile())
            dicomLog_->logToFile(logger_.logFolder() + QStringLiteral("/DICOMWorklist.log"));
    }
    // The date is taken at each load, so a window left open over midnight asks for the new day on
    // Refresh.
    loader_.load(QDate::currentDate());
}

void WorklistForm::queueLogLine(const QString& line)
{
    // Appended a few times a second, and only what the view keeps: one
    // append per line held the window up for seconds on a long list.
    pendingLogLines_.append(line);
    // Lines beyond the view's limit would be dropped by the view anyway, so the oldest ones are
    // discarded here. With a full buffer, each new line pushes out the first.
    if (pendingLogLines_.size() > LogViewLines)
        pendingLogLines_.remove(0, pendingLogLines_.size() - LogViewLines);
    if (!logFlush_.isActive())
        logFlush_.start();
}

void WorklistForm::flushLogLines()
{
    if (pendingLogLines_.isEmpty())
        return;
    // One append for the whole batch, joined by newlines.
    logView_->appendPlainText(pendingLogLines_.join(QLatin1Char('\n')));
    pendingLogLines_.clear();
}

void WorklistForm::showEntries(const QList<WorklistEntry>& entries)
{
    // Flushed first so the log shows the whole exchange when the list appears.
    flushLogLines();
    model_.setEntries(entries);
    if (!entries.isEmpty()) {
        // Sorted by time on every load, regardless of any column the user picked before.
        model_.sortByColumn(WorklistEntry::Time);
        list_->setCurrentIndex(model_.index(0, 0));
        list_->setFocus();
    }
    for (int c = 0; c < WorklistEntry::ColumnCount; ++c)
        list_->resizeColumnToContents(c);
    setLoading(false);
    // Message 22 is shown only after the cursor and buttons are restored.
    if (entries.isEmpty())
        QMessageBox::information(this, title_, messages_.text(22));
    emit listReady();
}

void WorklistForm::showFailure(const QString& description)
{
    flushLogLines();
    setLoading(false);
    QMessageBox::critical(this, title_, description + QStringLiteral("\n\n") + messages_.text(23));
    // Emitted before reject(), while the window is still open.
    emit listReady();
    reject();
}

void WorklistForm::applySelected()
{
    // Nothing to apply while a load runs or the list is empty.
    if (model_.rowCount() == 0 || loader_.isLoading())
        return;
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return;
    const WorklistEntry entry = model_.entry(current.row());
    const QString stored = apply_.storedStudyFor(entry.accessionNumber);
    WorklistApply::StudyChoice choice = WorklistApply::StudyChoice::None;
    // The question is asked only when a stored study exists: Yes joins it, No starts a new study,
    // and with no stored study the choice stays None.
    if (!stored.isEmpty())
        choice = QMessageBox::question(this, title_, messages_.text(63), QMessageBox::Yes | QMessageBox::No)
                         == QMessageBox::Yes
                     ? WorklistApply::StudyChoice::JoinStored
                     : WorklistApply::StudyChoice::StartNew;
    apply_.apply(entry, mode_, choice, stored);
    // Closes the window after applying, whatever the individual apply steps did.
    accept();
}

void WorklistForm::done(int result)
{
    loader_.cancel();
    // Saved in twips, the inverse of pixels(): a width of 850 pixels is stored as 12750.
    WindowPlacement::SaveWindowPlacement(store_, Placement, x() * TwipsPerPixel, y() * TwipsPerPixel,
                                         width() * TwipsPerPixel, height() * TwipsPerPixel);
    if (dicomLog_)
        dicomLog_->stop();
    QDialog::done(result);
}

}  // namespace station
