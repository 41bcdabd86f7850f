/*
 * Builds the printer dialog in code, naming each widget so captions from the language texts can
 * replace the built-in English ones, and in edit mode fills the fields from the given entry. OK
 * runs confirm(), which trims and checks the four text fields, marks bad ones red through a
 * dynamic property and stores nothing until all of them pass. It then writes the entry, first
 * removing the old section when the name changed other than in case, and accepts; Cancel only
 * rejects.
 */
#include "output/widgets/EditPrinterForm.h"

#include "core/CaptionLoader.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace station {

namespace {
// Dynamic property recording a field's red state, so isMarked() can read it back without
// inspecting style sheets.
const char* MarkedProperty = "markedInvalid";
}

EditPrinterForm::EditPrinterForm(Mode mode, const PrinterStore& printers, LanguageTexts& texts, const Logger& logger,
                                 const PrinterEntry& edited, QWidget* parent)
    : QDialog(parent), mode_(mode), printers_(printers), originalName_(mode == Mode::Edit ? edited.name : QString())
{
    setObjectName(QStringLiteral("EditPrinterForm"));
    setWindowTitle(QStringLiteral("Printer"));
    setModal(true);

    // Each line edit is named after its caption key. textEdited fires only for user edits, not for
    // setText(), so filling the fields in edit mode leaves their marks alone.
    auto field = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        // Editing a red field makes it white again.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { mark(edit, false); });
        return edit;
    };
    nameEdit = field("txtName");
    addressEdit = field("txtIP");
    portEdit = field("txtPort");
    calledAeEdit = field("txtAET");
    // 16 characters is the longest AE title DICOM allows.
    calledAeEdit->setMaxLength(16);
    // Address and port take digits and dots only; every other key is dropped.
    addressEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
    // The port shares the pattern that admits dots, so confirm() rejects a port containing "." on
    // its own.
    portEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));

    auto combo = [this](const char* name, const QStringList& items) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        // The first item is the start; in edit mode the entry's own items are chosen further down.
        box->setCurrentIndex(0);
        return box;
    };
    filmSizeCombo = combo("cboFilmSize", PrinterEntry::filmSizes());
    bitDepthCombo = combo("cboBit", PrinterEntry::bitDepths());
    magnificationCombo = combo("cboMagnification", PrinterEntry::magnifications());

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto* form = new QFormLayout;
    // Each row pairs a label's object name, which is its caption key, with its English text and
    // the control it labels; the labels are collected for the caption pass.
    const struct {
        const char* labelName;
        const char* text;
        QWidget* control;
    } rows[] = {{"lblPrinterName", "Name:", nameEdit},           {"lblPrinterIP", "IP address:", addressEdit},
                {"lblPrinterPort", "Port:", portEdit},           {"lblPrinterAET", "AE title:", calledAeEdit},
                {"lblFilmSize", "Film size:", filmSizeCombo},    {"lblBit", "Bit depth:", bitDepthCombo},
                {"lblMagnification", "Magnification:", magnificationCombo}};
    QList<QLabel*> labels;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.text), this);
        label->setObjectName(QString::fromLatin1(row.labelName));
        label->setBuddy(row.control);
        form->addRow(label, row.control);
        labels << label;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Each component() call gives the loader a widget's object name as key and a setter for the
    // text found; the first failure is handed to the guard.
    ErrorGuard guard(logger, QStringLiteral("EditPrinterForm Form_Load"));
    CaptionLoader captions(texts);
    captions.component(objectName(), [this](const QString& text) { setWindowTitle(text); });
    for (QLabel* label : labels)
        captions.component(label->objectName(), [label](const QString& text) { label->setText(text); });
    for (QPushButton* button : {okButton, cancelButton})
        captions.component(button->objectName(), [button](const QString& text) { button->setText(text); });
    captions.logFirstFailure(guard);

    if (mode_ == Mode::Edit) {
        nameEdit->setText(edited.name);
        addressEdit->setText(edited.ip);
        portEdit->setText(edited.port);
        calledAeEdit->setText(edited.aeTitle);
        // The combo entries whose texts are the entry's; an unknown index keeps the first.
        for (const auto& [box, text] : {std::pair{filmSizeCombo, edited.filmSizeText()},
                                        std::pair{bitDepthCombo, edited.bitDepthText()},
                                        std::pair{magnificationCombo, edited.magnificationText()}}) {
            // Matching goes through the text: the entry's index is turned into its text and the
            // text is looked up, so an index outside a list, e.g. filmSize 5, gives "", which
            // findText() does not find (-1), and item 0 is shown.
            const int index = box->findText(text);
            box->setCurrentIndex(index < 0 ? 0 : index);
        }
    }
    connect(okButton, &QPushButton::clicked, this, &EditPrinterForm::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool EditPrinterForm::isMarked(const QLineEdit* field) { return field->property(MarkedProperty).toBool(); }

void EditPrinterForm::mark(QLineEdit* field, bool invalid)
{
    field->setProperty(MarkedProperty, invalid);
    field->setStyleSheet(invalid ? QStringLiteral("QLineEdit { background-color: rgb(255, 0, 0); }") : QString());
}

void EditPrinterForm::confirm()
{
    // Trimming is written back into the fields, so the user sees exactly what is checked and
    // stored.
    for (QLineEdit* field : {nameEdit, addressEdit, portEdit, calledAeEdit})
        field->setText(field->text().trimmed());
    const QString name = nameEdit->text();
    // Names are keys of the store, which knows no case: another printer's name would take its keys.
    bool taken = false;
    // A stored name equal to originalName_ in any case is the edited printer itself and does not
    // count, so renaming "Film" to "FILM" is allowed.
    for (const QString& other : printers_.names()) {
        if (other.compare(name, Qt::CaseInsensitive) == 0 && other.compare(originalName_, Qt::CaseInsensitive) != 0)
            taken = true;
    }
    // toInt() gives 0 for empty text or text with a dot, so such input fails the lower bound;
    // "104" passes and "70000" fails the upper bound.
    const int port = portEdit->text().toInt();
    // All four fields are marked before the check below, so every bad field shows red at once, not
    // just the first.
    mark(nameEdit, !PrinterEntry::isUsableName(name) || taken);
    mark(addressEdit, addressEdit->text().isEmpty());
    mark(portEdit, port < 1 || port > 65535 || portEdit->text().contains(QLatin1Char('.')));
    mark(calledAeEdit, calledAeEdit->text().isEmpty());
    for (QLineEdit* field : {nameEdit, addressEdit, portEdit, calledAeEdit}) {
        if (isMarked(field))
            return;
    }

    // The combo indices are stored as they are; they index the same lists the combos were filled
    // from.
    entry_ = PrinterEntry{name,
                          addressEdit->text(),
                          portEdit->text(),
                          calledAeEdit->text(),
                          filmSizeCombo->currentIndex(),
                          bitDepthCombo->currentIndex(),
                          magnificationCombo->currentIndex()};
    // Only a rename other than in case needs the old section removed; a case-only rename writes
    // over the same section, since the store matches names without case. KeyNames is not changed
    // here.
    if (mode_ == Mode::Edit && originalName_.compare(name, Qt::CaseInsensitive) != 0)
        printers_.removeEntry(originalName_);
    printers_.write(entry_);
    accept();
}

}  // namespace station
