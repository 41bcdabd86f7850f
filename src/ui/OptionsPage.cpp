/*
 * Helpers shared by the options tabs. They create controls parented to the page and give each its
 * design name as object name, so the dialog can caption it by that name. They also move values
 * between check boxes, combo boxes and settings, and collect the field rules that OK checks before
 * anything is stored. A page calls these from its constructor, and rules() then hands the
 * collected list to the dialog.
 */
#include "ui/OptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace station {

OptionsPage::OptionsPage(const char* panelName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(panelName));
}

void OptionsPage::selectText(QComboBox* box, const QString& text)
{
    // The match is exact and case-sensitive. With entries "A","B" and text "C", the text is
    // appended as entry 2 and selected. An empty text that is not an entry leaves index -1, which
    // clears the selection instead of adding a blank entry.
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void OptionsPage::setChecked(QCheckBox* box, int value) { box->setChecked(value != 0); }

qint16 OptionsPage::flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

QByteArray OptionsPage::element(const char* name, int index)
{
    return QByteArray(name) + '_' + QByteArray::number(index);
}

QLabel* OptionsPage::label(const char* name, const char* caption)
{
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* OptionsPage::checkBox(const char* name, const char* caption)
{
    auto* b = new QCheckBox(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* OptionsPage::lineEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLineEdit* OptionsPage::digitsEdit(const char* name, int maxLength)
{
    QLineEdit* e = lineEdit(name);
    // The validator is parented to the edit, so it lives and dies with it. maxLength caps the
    // digit count (5 allows up to 99999), and any narrower range is left to a rule.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* OptionsPage::comboBox(const char* name, const QStringList& entries)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(entries);
    return c;
}

QGroupBox* OptionsPage::frame(const char* name, const char* caption)
{
    auto* f = new QGroupBox(QString::fromUtf8(caption), this);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QPushButton* OptionsPage::button(const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, a focused page button does not become the dialog's default, so Enter
    // stays with the dialog's own default button.
    b->setAutoDefault(false);
    return b;
}

void OptionsPage::addRule(QLineEdit* field, OptionFieldRule::Kind kind, QList<const QWidget*> nameParts, int minimum,
                          int maximum)
{
    rules_.push_back({field, kind, std::move(nameParts), minimum, maximum});
}

}  // namespace station
