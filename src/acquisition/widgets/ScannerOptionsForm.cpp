/*
 * Builds the scanner settings dialog from a list of ScannerOption values. The page has one group
 * box per run of options sharing a group and one editor per shown option, chosen by type and
 * constraint. A check box shows or hides the advanced rows. showOptions builds the page anew only
 * when layoutKey changes, and otherwise writes the new values into the existing editors with their
 * signals blocked, so a refresh sends nothing back. Each editor emits optionChanged with the
 * option's name when the user changes its value.
 */
#include "acquisition/widgets/ScannerOptionsForm.h"

#include "core/ErrorGuard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace station {

namespace {

using Type = ScannerOption::Type;

// The text of a list entry. Example: a Fixed 300.0 gives "300" and the unit suffix ('g' keeps at
// most six significant digits). An Int gives its whole number and the suffix, and anything else
// its string.
QString listEntry(const QVariant& value, const ScannerOption& option)
{
    if (option.type == Type::Fixed)
        return QString::number(value.toDouble(), 'g', 6) + ScannerOption::unitSuffix(option.unit);
    if (option.type == Type::Int)
        return QString::number(value.toInt()) + ScannerOption::unitSuffix(option.unit);
    return value.toString();
}

}  // namespace

// The controls get their object names before loadCaptions, since those names are the keys of the
// translated texts.
ScannerOptionsForm::ScannerOptionsForm(LanguageTexts& texts, const Logger& logger, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScannerOptionsForm"));
    setWindowTitle(QStringLiteral("Scanner Settings"));
    setModal(true);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrOptions"));
    // The page widens with the scroll area; the horizontal bar stays off, so the area's minimum
    // width is set in rebuild instead.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    advancedOptionsBox = new QCheckBox(QStringLiteral("Show advanced settings"), this);
    advancedOptionsBox->setObjectName(QStringLiteral("chkAdvancedOptions"));
    auto* buttons = new QDialogButtonBox(this);
    scanButton = buttons->addButton(QStringLiteral("Scan"), QDialogButtonBox::AcceptRole);
    scanButton->setObjectName(QStringLiteral("cmdScan"));
    scanButton->setDefault(true);
    cancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addWidget(advancedOptionsBox);
    layout->addWidget(buttons);

    // The field being edited hands its value over before the scan starts.
    connect(scanButton, &QPushButton::clicked, this, [this] {
        // Taking focus makes the field being edited emit editingFinished, which sends its
        // optionChanged before accept continues the scan.
        scanButton->setFocus();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(advancedOptionsBox, &QCheckBox::toggled, this, &ScannerOptionsForm::showAdvanced);
    loadCaptions(texts, logger);
}

void ScannerOptionsForm::loadCaptions(LanguageTexts& texts, const Logger& logger)
{
    ErrorGuard guard(logger, QStringLiteral("ScannerOptionsForm Form_Load"));
    LanguageTexts::Batch batch(texts);
    // Each caption is its own guarded step, so one failed lookup leaves the others; an empty text
    // keeps the English caption.
    guard.step([&] {
        if (const QString t = texts.ComponentText(objectName()); !t.isEmpty())
            setWindowTitle(t);
    });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{advancedOptionsBox, scanButton, cancelButton})
        guard.step([&] {
            if (const QString t = texts.ComponentText(b->objectName()); !t.isEmpty())
                b->setText(t);
        });
}

// Example: two offers that differ only in a value give the same key and keep the editors. A
// changed range, allowed list, group, type, settable or advanced flag gives a new key and a new
// page. Options not shown in the dialog do not count.
QString ScannerOptionsForm::layoutKey(const QList<ScannerOption>& options)
{
    // What decides which fields exist and how they look; values aside.
    QStringList parts;
    for (const ScannerOption& o : options) {
        if (!o.shownInDialog())
            continue;
        QStringList allowed;
        for (const QVariant& v : o.allowed)
            allowed << v.toString();
        // arg(o.name, o.group) fills %1 and %2; each later arg fills the next lowest placeholder.
        parts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(o.name, o.group)
                     .arg(int(o.type))
                     .arg(o.settable)
                     .arg(o.advanced)
                     .arg(o.minimum)
                     .arg(o.maximum)
                     .arg(o.step)
                     .arg(allowed.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('\n'));
}

void ScannerOptionsForm::showOptions(const QList<ScannerOption>& options)
{
    const QString key = layoutKey(options);
    // The editors_ check makes the first offer build even when its key equals the empty starting
    // key.
    if (key == layoutKey_ && !editors_.isEmpty()) {
        updateValues(options);
        return;
    }
    layoutKey_ = key;
    rebuild(options);
}

void ScannerOptionsForm::updateValues(const QList<ScannerOption>& options)
{
    for (const ScannerOption& o : options)
        if (QWidget* editor = editors_.value(o.name)) {
            // Blocking keeps toggled and similar signals from echoing the device's own values back
            // as optionChanged.
            const QSignalBlocker block(editor);
            setEditorValue(editor, o);
        }
}

void ScannerOptionsForm::rebuild(const QList<ScannerOption>& options)
{
    // The scroll position is kept across a new page, so a rebuild after changing a field does not
    // jump to the top.
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    editors_.clear();
    advancedRows_.clear();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("picOptions"));
    auto* pageLayout = new QVBoxLayout(page);
    QGroupBox* frame = nullptr;
    QFormLayout* rows = nullptr;
    QString group;
    int advancedInFrame = 0, shownInFrame = 0;
    // Example: a frame with three shown options, all advanced, is hidden as a whole when advanced
    // settings are off. With two of the three advanced, the frame stays and only those rows hide.
    auto closeFrame = [&] {
        // A frame of advanced options only is itself advanced.
        if (frame && shownInFrame > 0 && advancedInFrame == shownInFrame)
            advancedRows_ << frame;
    };
    for (const ScannerOption& o : options) {
        if (!o.shownInDialog())
            continue;
        // A new frame starts whenever the group differs from the previous shown option's, so a
        // group that comes back later gets a second frame.
        if (!frame || o.group != group) {
            closeFrame();
            group = o.group;
            frame = new QGroupBox(group, page);
            rows = new QFormLayout(frame);
            pageLayout->addWidget(frame);
            advancedInFrame = shownInFrame = 0;
        }
        QWidget* editor = createEditor(o);
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        editor->setEnabled(o.settable);
        editors_.insert(o.name, editor);
        ++shownInFrame;
        // Check boxes and buttons carry their own title, so they span the row without a label.
        if (o.type == Type::Button || o.type == Type::Bool) {
            rows->addRow(editor);
        } else {
            auto* label = new QLabel(o.title, frame);
            label->setBuddy(editor);
            label->setToolTip(o.description);
            rows->addRow(label, editor);
            if (o.advanced)
                advancedRows_ << label;
        }
        if (o.advanced) {
            advancedRows_ << editor;
            ++advancedInFrame;
        }
    }
    closeFrame();
    pageLayout->addStretch(1);
    scroll_->setWidget(page);  // the old page goes with its fields
    // The new rows follow the current state of the advanced box.
    showAdvanced(advancedOptionsBox->isChecked());
    // As wide as the widest field needs, as high as the screen allows.
    const int scrollBar = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    // The page's width hint plus the bar's width: the horizontal bar is off, so the widest field
    // must fit.
    scroll_->setMinimumWidth(page->sizeHint().width() + scrollBar);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Example: 1080 available pixels cap the height at 720; a page that needs 500 gets 500, and a
    // taller one scrolls.
    scroll_->setMinimumHeight(std::min(page->sizeHint().height(), screen.height() * 2 / 3));
    // The slider clamps the restored value to the new page's range.
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(scrolled);
}

// Editors are made without a parent; addRow in rebuild gives them one.
QWidget* ScannerOptionsForm::createEditor(const ScannerOption& o)
{
    const QString name = o.name;
    switch (o.type) {
    case Type::Bool: {
        auto* box = new QCheckBox(o.title);
        setEditorValue(box, o);
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { emit optionChanged(name, on); });
        return box;
    }
    case Type::Button: {
        auto* button = new QPushButton(o.title);
        connect(button, &QPushButton::clicked, this, [this, name] { emit optionChanged(name, QVariant()); });
        return button;
    }
    case Type::Int:
    case Type::Fixed:
    case Type::String:
        break;
    case Type::Group:
        return new QWidget;
    }
    // A list constraint wins over type for Int, Fixed and String. Each item keeps the raw value as
    // its data, and that data is what gets emitted.
    if (o.constraint == ScannerOption::Constraint::List) {
        auto* list = new QComboBox;
        for (const QVariant& v : o.allowed)
            list->addItem(listEntry(v, o), v);
        setEditorValue(list, o);
        // activated fires only for a user's choice, not for setCurrentIndex in setEditorValue.
        connect(list, &QComboBox::activated, this, [this, name, list](int index) {
            emit optionChanged(name, list->itemData(index));
        });
        return list;
    }
    if (o.type == Type::String) {
        auto* field = new QLineEdit;
        setEditorValue(field, o);
        connect(field, &QLineEdit::editingFinished, this, [this, name, field] {
            // Only user edits set the modified flag, and setEditorValue clears it, so leaving the
            // field or pressing Enter without a change reports nothing.
            if (field->isModified()) {
                field->setModified(false);
                emit optionChanged(name, field->text());
            }
        });
        return field;
    }
    const bool ranged = o.constraint == ScannerOption::Constraint::Range;
    if (o.type == Type::Int) {
        auto* box = new QSpinBox;
        // Without a range the box takes the full int range; int() drops any fraction of the
        // bounds.
        box->setRange(ranged ? int(o.minimum) : std::numeric_limits<int>::min(),
                      ranged ? int(o.maximum) : std::numeric_limits<int>::max());
        // A step below 1 leaves the spin box's step of 1.
        if (ranged && o.step >= 1)
            box->setSingleStep(int(o.step));
        box->setSuffix(ScannerOption::unitSuffix(o.unit));
        setEditorValue(box, o);
        connect(box, &QSpinBox::editingFinished, this, [this, name, box] {
            // "reported" holds the last value sent or set. editingFinished fires on Enter and on
            // focus loss alike, so the same value is not sent twice.
            if (box->property("reported").toInt() != box->value()) {
                box->setProperty("reported", box->value());
                emit optionChanged(name, box->value());
            }
        });
        return box;
    }
    auto* box = new QDoubleSpinBox;
    // Example: a step of 10 gives whole numbers, while a step of 0.5 or no step gives two
    // decimals.
    box->setDecimals(o.step > 0 && o.step >= 1 ? 0 : 2);
    box->setRange(ranged ? o.minimum : -1e9, ranged ? o.maximum : 1e9);
    if (ranged && o.step > 0)
        box->setSingleStep(o.step);
    box->setSuffix(ScannerOption::unitSuffix(o.unit));
    setEditorValue(box, o);
    connect(box, &QDoubleSpinBox::editingFinished, this, [this, name, box] {
        if (box->property("reported").toDouble() != box->value()) {
            box->setProperty("reported", box->value());
            emit optionChanged(name, box->value());
        }
    });
    return box;
}

void ScannerOptionsForm::setEditorValue(QWidget* editor, const ScannerOption& o)
{
    // Enabled is set again on every value update, not only when the editor is made.
    editor->setEnabled(o.settable);
    if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(o.value.toBool());
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // findData wants an exact match. For a Fixed list, values within 1e-6 also match, so
        // 299.9999999 selects 300. With no match the index stays -1 and the list shows no choice.
        int index = list->findData(o.value);
        for (int i = 0; index < 0 && i < list->count(); ++i)
            if (o.type == Type::Fixed && std::abs(list->itemData(i).toDouble() - o.value.toDouble()) < 1e-6)
                index = i;
        list->setCurrentIndex(index);
    } else if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        field->setText(o.value.toString());
        field->setModified(false);
    } else if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        box->setValue(o.value.toInt());
        // Recording the value set here keeps the next editingFinished from reporting the device's
        // own value as a change.
        box->setProperty("reported", box->value());
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        box->setValue(o.value.toDouble());
        box->setProperty("reported", box->value());
    }
}

void ScannerOptionsForm::showAdvanced(bool shown)
{
    // advancedRows_ holds the labels, editors and whole frames collected by rebuild.
    for (QWidget* w : std::as_const(advancedRows_))
        w->setVisible(shown);
}

}  // namespace station
