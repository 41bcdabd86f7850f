/*
 * A non-modal editor for body-part presets, each kept in its own folder under appFolder/LUT.
 * Picking a body part stores its index and fills the controls from that preset's file. Save writes
 * the controls back through BodypartPreset::write, creating the folder and list entry for a new
 * name first. The hidden delete button removes a body part's folder and its list entry. While the
 * form is open it asks for the region mouse tool, and done asks for the remembered tool again.
 */
#include "viewing/widgets/PresetsForm.h"

#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/StationError.h"
#include "core/UidPath.h"
#include "core/WindowPlacement.h"
#include "viewing/BodypartPreset.h"
#include "viewing/PlainName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpressionValidator>

namespace station {

namespace {

constexpr int kTwipsPerPixel = 15;
const QString kPlacement = QStringLiteral("PresetsForm");

// Arrow keys move the slider by 1 and Page Up or Page Down by 5, between 0 and maximum.
QSlider* slider(const QString& name, int maximum, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setSingleStep(1);
    s->setPageStep(5);
    return s;
}

// A slider with its value shown beside it.
QWidget* withValue(QSlider* s, QWidget* parent)
{
    // The value label is made three digits wide, so values up to 50 change without shifting the
    // slider, and it follows every valueChanged.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* value = new QLabel(QString::number(s->value()), box);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(s, &QSlider::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
    row->addWidget(s, 1);
    row->addWidget(value);
    return box;
}

}  // namespace

PresetsForm::PresetsForm(const Logger& logger, const SettingsStore& store, Settings& settings, LanguageTexts* texts,
                         const MessageCache& messages, const QString& applicationTitle, const QString& appFolder,
                         const QStringList& bodyparts, int rememberedMouseTool, QWidget* owner)
    : QDialog(owner), logger_(logger), store_(store), settings_(settings), messages_(messages),
      applicationTitle_(applicationTitle), appFolder_(appFolder), rememberedMouseTool_(rememberedMouseTool)
{
    setObjectName(QStringLiteral("PresetsForm"));
    setWindowTitle(QStringLiteral("Image presets"));
    setModal(false);
    // Qt deletes the form once it closes, so each opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    showInformation = [this](const QString& text) { QMessageBox::information(this, applicationTitle_, text); };

    bodypartBox = new QComboBox(this);
    bodypartBox->setObjectName(QStringLiteral("cmbBodypart"));
    widthOffsetEdit = new QLineEdit(this);
    widthOffsetEdit->setObjectName(QStringLiteral("txtwindoww"));
    levelOffsetEdit = new QLineEdit(this);
    levelOffsetEdit->setObjectName(QStringLiteral("txtwindowl"));
    // Digits and the minus sign only.
    for (QLineEdit* box : {widthOffsetEdit, levelOffsetEdit})
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), box));
    edgeStrengthSlider = slider(QStringLiteral("sldEnhance"), 30, this);
    edgeLengthSlider = slider(QStringLiteral("sldLength"), 50, this);
    rotationBox = new QComboBox(this);
    rotationBox->setObjectName(QStringLiteral("cboRot"));
    flipBox = new QComboBox(this);
    flipBox->setObjectName(QStringLiteral("cboFlip"));
    autoFilterBox = new QComboBox(this);
    autoFilterBox->setObjectName(QStringLiteral("cboAutoFilter"));
    // Their key presses go through eventFilter below.
    for (QComboBox* box : {bodypartBox, rotationBox, flipBox})
        box->installEventFilter(this);
    // Each item carries its value as item data. save passes that data to write alongside the
    // index.
    for (const Entry& e : RotationEntries)
        rotationBox->addItem(QString::fromUtf8(e.text), e.value);
    for (const Entry& e : FlipEntries)
        flipBox->addItem(QString::fromUtf8(e.text), e.value);
    // Shown as the plain numbers 0 to 3 until fillWindow translates them.
    for (int i = 0; i < 4; ++i)
        autoFilterBox->addItem(QString::number(i), i);

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    // Kept out of sight, as it always was: a body part goes without asking.
    deleteButton = new QPushButton(QStringLiteral("Delete LUT"), this);
    deleteButton->setObjectName(QStringLiteral("cmdDelete"));
    deleteButton->hide();

    auto* grid = new QGridLayout(this);
    // Each row pairs a label's object name and caption with its control. The names are the keys
    // fillWindow looks up for translation.
    const struct {
        const char* name;
        const char* caption;
        QWidget* control;
    } rows[] = {
        {"lblBodypart", "Bodypart:", bodypartBox},
        {"lblWidthOffset", "Add. Window Width:", widthOffsetEdit},
        {"lblLevelOffset", "Add. Window Level:", levelOffsetEdit},
        {"lblEdgeEnhancement", "Edge Enhancement:", withValue(edgeStrengthSlider, this)},
        {"lblEdgeLength", "Edge Length:", withValue(edgeLengthSlider, this)},
        {"lblRotation", "Rotation:", rotationBox},
        {"lblFlip", "Flip:", flipBox},
        {"lblAutoFilter", "Autom. Filter:", autoFilterBox},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setObjectName(QString::fromLatin1(r.name));
        // The buddy lets a label's shortcut move focus to its control.
        label->setBuddy(r.control);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.control, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(saveButton, &QPushButton::clicked, this, &PresetsForm::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Still connected although the button is hidden.
    connect(deleteButton, &QPushButton::clicked, this, &PresetsForm::deleteBodypart);
    fillWindow(texts, bodyparts);
    // The design's client area: 5115 x 4635 twips.
    resize(std::max(sizeHint().width(), 5115 / kTwipsPerPixel), std::max(sizeHint().height(), 4635 / kTwipsPerPixel));
}

PresetsForm::~PresetsForm() = default;

void PresetsForm::fillWindow(LanguageTexts* texts, const QStringList& bodyparts)
{
    ErrorGuard guard(logger_, QStringLiteral("PresetsForm Form_Load"));
    guard.step([&] {
        const WindowPlacement placement = WindowPlacement::LoadWindowPlacement(store_, logger_, kPlacement);
        // Only the position is restored; the size comes from the constructor. Without a stored
        // place the form opens at the top-left corner.
        if (placement.hasSize())
            move(placement.Left / kTwipsPerPixel, placement.Top / kTwipsPerPixel);
        else
            move(0, 0);
    });
    // The body parts are added after the placement step and before translation, so translation
    // never touches their names.
    bodypartBox->addItems(bodyparts);
    guard.step([&] {
        if (!texts)
            return;
        LanguageTexts::Batch batch(*texts);
        auto component = [&](QWidget* w, const QString& key) {
            const QString text = texts->ComponentText(key);
            if (!text.isEmpty())
                w->setProperty(qobject_cast<QDialog*>(w) ? "windowTitle" : "text", text);
        };
        component(this, objectName());
        component(saveButton, saveButton->objectName());
        component(closeButton, closeButton->objectName());
        // The value labels made by withValue have no object name and are skipped here.
        for (QLabel* label : findChildren<QLabel*>()) {
            // The automatic filter's label has no translation.
            if (label->objectName().isEmpty() || label->objectName() == QLatin1String("lblAutoFilter"))
                continue;
            const QString text = texts->TitleText(label->objectName());
            if (!text.isEmpty())
                label->setText(text);
        }
        for (QComboBox* box : {rotationBox, flipBox})
            for (int i = 0; i < box->count(); ++i) {
                // Only rotation's first item is translated; its other items keep the text from
                // RotationEntries. All flip items are translated.
                const QString text = box == rotationBox && i > 0 ? QString() : texts->TitleText(box->itemText(i));
                if (!text.isEmpty())
                    box->setItemText(i, text);
            }
        // One key per auto-filter item. The box always holds exactly four items, so every index
        // has a key.
        const char* const autoFilterKeys[4] = {"cboAutoFilter.0", "cboAutoFilter.1", "cboAutoFilter.2",
                                               "cboAutoFilter.3"};
        for (int i = 0; i < autoFilterBox->count(); ++i) {
            const QString text = texts->ComponentText(QString::fromLatin1(autoFilterKeys[i]));
            if (!text.isEmpty())
                autoFilterBox->setItemText(i, text);
        }
    });
    // All three lists start at their first item, so a preset file shorter than seven lines leaves
    // them there.
    for (QComboBox* box : {rotationBox, flipBox, autoFilterBox})
        box->setCurrentIndex(0);

    const int stored = settings_.BodypartIndex;
    // Example: a stored 5 with three body parts falls back to 0; an empty list gives -1, and no
    // body part is picked.
    const int index = stored >= 0 && stored < bodypartBox->count() ? stored : (bodypartBox->count() > 0 ? 0 : -1);
    if (index >= 0) {
        bodypartBox->setCurrentIndex(index);
        pickBodypart(index);
    }
    // activated fires only on a user's choice, not on setCurrentIndex, which is why the call above
    // is made by hand.
    connect(bodypartBox, &QComboBox::activated, this, &PresetsForm::pickBodypart);
}

QString PresetsForm::bodypartFolder(const QString& name) const
{
    // "" for a name that would reach another folder: no such body part.
    return PlainName::isPlain(name) ? appFolder_ + QStringLiteral("/LUT/") + name : QString();
}

void PresetsForm::pickBodypart(int index)
{
    // The index is kept both in the settings in memory and under Default/BodypartIndex in the
    // store.
    settings_.BodypartIndex = qint16(index);
    store_.setText(QStringLiteral("Default"), QStringLiteral("BodypartIndex"), QString::number(index));
    loadPreset(bodypartBox->itemText(index));
}

void PresetsForm::loadPreset(const QString& name)
{
    QString shown = name;
    // A body part without a folder shows message 25 and then loads the "Default" preset instead.
    if (!QFileInfo(bodypartFolder(shown)).isDir()) {
        showInformation(messages_.text(25));
        shown = QStringLiteral("Default");
    }
    QFile file(BodypartPreset::presetPath(appFolder_, shown));
    if (!file.exists()) {
        // Without a preset file the controls keep what they showed.
        showInformation(messages_.text(25));
        return;
    }
    ErrorGuard guard(logger_, QStringLiteral("PresetsForm cmbBodypart_Click"));
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened is reported through the guard, and no control changes.
        guard.step([&] { throw StationError(StationError::PermissionDenied, QStringLiteral("Permission denied: ") + file.fileName()); });
        return;
    }
    QString content = QString::fromUtf8(file.readAll());
    // Normalising CRLF keeps a trailing carriage return out of the last value on each line.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = content.split(QLatin1Char('\n'));
    // A value that cannot be shown is logged and its control keeps what it showed.
    auto number = [&](int line, const QString& text, int low, int high) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < low || value > high) {
            guard.step([&] {
                throw StationError(StationError::TypeMismatch,
                                   QStringLiteral("Line %1 of %2 cannot be shown: \"%3\"").arg(line).arg(file.fileName(), text));
            });
            return -1;
        }
        return value;
    };
    for (int n = 1; n <= 7 && n <= lines.size(); ++n) {
        const QString& line = lines[n - 1];
        const QStringList parts = line.split(QLatin1Char('|'));
        switch (n) {
        case 1:
            // value() gives an empty string for a missing part, so a line with no '|' empties the
            // level box.
            widthOffsetEdit->setText(parts.value(0).trimmed());
            levelOffsetEdit->setText(parts.value(1).trimmed());
            break;
        case 2: {
            const int strength = number(n, parts.value(0), edgeStrengthSlider->minimum(), edgeStrengthSlider->maximum());
            const int length = number(n, parts.value(1), edgeLengthSlider->minimum(), edgeLengthSlider->maximum());
            if (strength >= 0)
                edgeStrengthSlider->setValue(strength);
            if (length >= 0)
                edgeLengthSlider->setValue(length);
            break;
        }
        case 5:
        case 6:
        case 7: {
            QComboBox* box = n == 5 ? rotationBox : n == 6 ? flipBox : autoFilterBox;
            // The whole line is the index, which must lie between 0 and the list's last item.
            const int index = number(n, line, 0, box->count() - 1);
            if (index >= 0)
                box->setCurrentIndex(index);
            break;
        }
        default:
            break;
        }
    }
}

void PresetsForm::save()
{
    const QString name = bodypartBox->currentText();
    // A name that would reach outside LUT is logged and nothing is saved.
    if (!name.isEmpty() && bodypartFolder(name).isEmpty()) {
        logger_.logError(StationError::InvalidCall,
                         QStringLiteral("Not a body part's folder name: ") + UidPath::printable(name),
                         QStringLiteral("PresetsForm cmdSave_Click"));
        return;
    }
    saveButton->setEnabled(false);
    // A new name gets a list entry (unless it is already there), the bodypartAdded signal, and its
    // folder, in that order, before the preset is written into the folder.
    if (!name.isEmpty() && !QFileInfo(bodypartFolder(name)).isDir()) {
        if (bodypartBox->findText(name) < 0)
            bodypartBox->addItem(name);
        emit bodypartAdded(name);
        QDir().mkpath(bodypartFolder(name));
    }
    BodypartPreset preset;
    preset.Bodypart = name;
    // Text that toInt cannot read is saved as 0.
    preset.WidthOffset = widthOffsetEdit->text().trimmed().toInt();
    preset.LevelOffset = levelOffsetEdit->text().trimmed().toInt();
    preset.EdgeEnhancement = edgeStrengthSlider->value();
    preset.EdgeLength = edgeLengthSlider->value();
    // Rotation and flip are saved as list indices; the item data goes to write separately.
    preset.Rotation = rotationBox->currentIndex();
    preset.Flip = flipBox->currentIndex();
    preset.AutoFilter = autoFilterBox->currentIndex();
    // With an empty name nothing is written, but the button is still enabled again.
    if (!name.isEmpty())
        BodypartPreset::write(appFolder_, preset, rotationBox->currentData().toInt(), flipBox->currentData().toInt());
    saveButton->setEnabled(true);
}

void PresetsForm::deleteBodypart()
{
    ErrorGuard guard(logger_, QStringLiteral("PresetsForm cmdDelete_Click"));
    // The index is read before the step, so the removal below uses the entry that was current when
    // the click came.
    const int index = bodypartBox->currentIndex();
    guard.step([&] {
        const QString name = bodypartBox->currentText();
        const QString folder = bodypartFolder(name);
        if (!name.isEmpty() && folder.isEmpty())
            throw StationError(StationError::InvalidCall,
                               QStringLiteral("Not a body part's folder name: ") + UidPath::printable(name));
        const QFileInfo info(folder);
        // A linked folder loses its link; what it links to is not the station's.
        if (info.isSymLink() ? !QFile::remove(folder) : info.isDir() && !QDir(folder).removeRecursively())
            throw StationError(StationError::PathFileAccessError, QStringLiteral("Path/File access error: ") + folder);
        if (index >= 0) {
            // The signal goes out while the item is still in the list, so receivers see the index
            // still matching its name.
            emit bodypartRemoved(index);
            bodypartBox->removeItem(index);
        }
    });
}

void PresetsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing switches the mouse tool again.
    emit mouseToolChanged(RegionToolWhileOpen);
}

void PresetsForm::done(int result)
{
    // Every way out ends here (Close, Escape, the close box); a dialog's own
    // close event never arrives for Escape.
    WindowPlacement::SaveWindowPlacement(store_, kPlacement, x() * kTwipsPerPixel, y() * kTwipsPerPixel,
                                         width() * kTwipsPerPixel, height() * kTwipsPerPixel);
    // The tool that was in use before the form opened is put back.
    emit mouseToolChanged(rememberedMouseTool_);
    QDialog::done(result);
}

bool PresetsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Body part, rotation and flip are picked from their lists, never typed;
    // Tab still moves on to the next control.
    if (event->type() == QEvent::KeyPress && (watched == bodypartBox || watched == rotationBox || watched == flipBox)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Every key except Tab and Backtab is swallowed; those two go on to normal focus handling.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace station
