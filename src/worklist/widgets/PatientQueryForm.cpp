/*
 * Modal dialog that shows the hits of a PatientQuery and hands one of them back. The constructor
 * builds a five-column list and takes localized captions. QueryPatient() starts the query, and the
 * query's hitsFound or failed signal ends the wait by filling either the list or the status line.
 * hits_ holds the hits in row order, so an activated row maps back to its hit. Every way of
 * closing the dialog, and its destruction, cancels the query.
 */
#include "worklist/widgets/PatientQueryForm.h"

#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace station {

namespace {
constexpr int TwipsPerPixel = 15;

int pixels(int twips)
{
    // Rounded to the nearest pixel: 2500 twips is 166.67, which becomes 167 pixels.
    return int(std::nearbyint(double(twips) / TwipsPerPixel));
}

struct Column {
    const char* key;
    const char* builtIn;
    int widthTwips;
    Qt::Alignment alignment;
};
// The column order must match the texts each hit supplies in showHits(): ID, last name, first
// name, birth date, sex.
const Column Columns[] = {
    {"lvWorklist.Column_6", "ID", 2500, Qt::AlignLeft},
    {"lvWorklist.Column_2", "Last Name", 2500, Qt::AlignLeft},
    {"lvWorklist.Column_3", "First Name", 2500, Qt::AlignLeft},
    {"lvWorklist.Column_5", "Date of Birth", 2000, Qt::AlignHCenter},
    {"lvWorklist.Column_7", "Sex", 800, Qt::AlignHCenter},
};
}  // namespace

PatientQueryForm::PatientQueryForm(PatientQuery& query, LanguageTexts& texts, const Logger& logger, QWidget* parent)
    : QDialog(parent), query_(query)
{
    setObjectName(QStringLiteral("PatientQueryForm"));
    setWindowTitle(QStringLiteral("Patient Query"));
    setModal(true);
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("lvQuery"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnCount(int(std::size(Columns)));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setWordWrap(true);
    status_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(status_);

    // A failing look-up is logged and keeps the built-in caption.
    QStringList headers;
    {
        ErrorGuard guard(logger, QStringLiteral("PatientQueryForm Form_Load"));
        // Kept for exactly these look-ups; it ends with the block, before the labels are set.
        LanguageTexts::Batch batch(texts);
        guard.step([&] {
            const QString caption = texts.ComponentText(QStringLiteral("cmdQuery"));
            if (!caption.isEmpty())
                setWindowTitle(caption);
        });
        for (const Column& c : Columns) {
            QString text;
            guard.step([&] { text = texts.ComponentText(QString::fromLatin1(c.key)); });
            headers << (text.isEmpty() ? QString::fromLatin1(c.builtIn) : text);
        }
    }
    list_->setHeaderLabels(headers);
    int width = 0;
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        list_->setColumnWidth(c, pixels(Columns[c].widthTwips));
        list_->headerItem()->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
        width += pixels(Columns[c].widthTwips);
    }
    // The width is the sum of the rounded column widths, 167+167+167+133+53 = 687 pixels, plus 40.
    // The height of 4500 twips is 300 pixels.
    resize(width + 40, pixels(4500));

    connect(list_, &QTreeWidget::itemActivated, this, &PatientQueryForm::takeSelectedHit);
    connect(&query_, &PatientQuery::hitsFound, this, &PatientQueryForm::showHits);
    connect(&query_, &PatientQuery::failed, this, &PatientQueryForm::showFailure);
}

PatientQueryForm::~PatientQueryForm()
{
    query_.cancel();
}

void PatientQueryForm::QueryPatient(const QString& lastName, const QString& patientId, const QString& firstName,
                                    const QString& birthDate)
{
    status_->hide();
    // The wait cursor stays until showHits() or showFailure() unsets it.
    setCursor(Qt::WaitCursor);
    query_.QueryPatient(lastName, patientId, firstName, birthDate);
}

void PatientQueryForm::showHits(const QList<PatientQueryHit>& hits)
{
    unsetCursor();
    hits_ = hits;
    list_->clear();
    for (const PatientQueryHit& hit : hits) {
        // The item is owned by the list and removed by the next clear().
        auto* item = new QTreeWidgetItem(list_, {hit.patientId, hit.lastName, hit.firstName, hit.birthDate, hit.sex});
        for (int c = 0; c < int(std::size(Columns)); ++c)
            item->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
    }
    if (!hits.isEmpty())
        list_->setCurrentItem(list_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    list_->setFocus();
    emit queryEnded();
}

void PatientQueryForm::showFailure(const QString& description)
{
    unsetCursor();
    status_->setText(description);
    status_->show();
    emit queryEnded();
}

void PatientQueryForm::takeSelectedHit()
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = list_->indexOfTopLevelItem(selected.first());
    // Guards against a row outside the stored hits.
    if (row < 0 || row >= hits_.size())
        return;
    emit hitTaken(hits_.at(row));
    accept();
}

void PatientQueryForm::done(int result)
{
    // Reached by accept, reject and Escape alike, so any close stops a query that is still
    // running.
    query_.cancel();
    QDialog::done(result);
}

}  // namespace station
