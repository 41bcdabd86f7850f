#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace station {

// One option of an open scanner as the scanner itself describes it: what
// the options dialog is built from. A snapshot; the scanner may change its
// options whenever one of them is set.
struct ScannerOption {
    enum class Type { Bool, Int, Fixed, String, Button, Group };
    enum class Unit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };
    enum class Constraint { None, Range, List };

    QString name;  // "resolution", "mode", "tl-x", ... (empty for groups)
    QString title;
    QString description;
    QString group;  // title of the group the option belongs to
    Type type = Type::Int;
    Unit unit = Unit::None;
    int valueCount = 1;  // values of an array option (gamma tables and the like)
    bool active = true;
    bool settable = true;
    bool advanced = false;

    Constraint constraint = Constraint::None;
    double minimum = 0;
    double maximum = 0;
    double step = 0;        // 0: any value in the range
    QVariantList allowed;   // numbers or texts of a list constraint

    QVariant value;  // bool, int, double or QString; invalid for buttons, groups and arrays

    // Shown in the options dialog: active, a single value, not a group.
    bool shownInDialog() const { return active && valueCount == 1 && type != Type::Group; }
    static QString unitSuffix(Unit unit);
};

inline QString ScannerOption::unitSuffix(Unit unit)
{
    switch (unit) {
    case Unit::Pixel: return QStringLiteral(" px");
    case Unit::Bit: return QStringLiteral(" bit");
    case Unit::Mm: return QStringLiteral(" mm");
    case Unit::Dpi: return QStringLiteral(" dpi");
    case Unit::Percent: return QStringLiteral(" %");
    case Unit::Microsecond: return QStringLiteral(" µs");
    case Unit::None: break;
    }
    return {};
}

}  // namespace station

Q_DECLARE_METATYPE(station::ScannerOption)
