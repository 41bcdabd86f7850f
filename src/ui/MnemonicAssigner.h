#pragma once

#include <QStringList>

class QWidget;

namespace station {

// Gives every entry of a menu a keyboard mnemonic ("&File") that no other
// entry of the same menu uses, whatever the language: a mnemonic the text
// brings is kept when it is free, otherwise the first free initial of a word,
// then the first free letter or digit is marked.
class MnemonicAssigner {
public:
    static QStringList assign(const QStringList& captions);
    // The mnemonic character of a caption, lower case; null when it has none.
    static QChar mnemonicOf(const QString& caption);
    // Applies assign() to the visible entries of a menu or menu bar.
    static void apply(QWidget* menuOrBar);
};

}  // namespace station
