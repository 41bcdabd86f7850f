/*
 * Checks a field's text against its rule kind by way of SettingRules, and builds the readable
 * field name used in refusal messages.
 */
#include "ui/OptionFieldRule.h"

#include "core/SettingRules.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace station {

bool OptionFieldRule::accepts(const QString& text) const
{
    switch (kind) {
    case Kind::Port: return text.isEmpty() || SettingRules::isPort(text);
    case Kind::AeTitle: return text.isEmpty() || SettingRules::isAeTitle(text);
    case Kind::Number: return SettingRules::isNumberIn(text, minimum, maximum);
    case Kind::Folder:
        // Backslashes become slashes first, so "C:\Images" and "C:/Images" are checked alike; a
        // passing check may create the folder.
        return SettingRules::makeWritableFolder(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    return false;
}

QString OptionFieldRule::fieldName() const
{
    QStringList parts;
    for (const QWidget* part : nameParts) {
        QString caption;
        if (auto* label = qobject_cast<const QLabel*>(part))
            caption = label->text();
        else if (auto* box = qobject_cast<const QGroupBox*>(part))
            caption = box->title();
        else if (auto* button = qobject_cast<const QAbstractButton*>(part))
            caption = button->text();
        // Every "&" goes, so a shown "&&" leaves no ampersand. Widgets other than labels, group
        // boxes and buttons give an empty caption and are skipped.
        caption.remove(QLatin1Char('&'));
        caption = caption.trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        if (!caption.trimmed().isEmpty())
            parts << caption.trimmed();
    }
    return parts.join(QStringLiteral(" \u203A "));
}

}  // namespace station
