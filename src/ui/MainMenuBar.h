#pragma once

#include "ui/CaptionLoader.h"

#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace station {

// The main window's menu bar with the File, Image, View, detector and
// information menus, and the two pop-up menus of the exposure strip
// (PreviewPopup) and the database list (PopDB). Every entry carries its name
// as object name; the command router wires the entries by name.
class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget* parent = nullptr);

    // The action of an entry or of a submenu's title, or nullptr.
    QAction* entry(const QString& name) const { return entries_.value(name, nullptr); }
    QMenu* menu(const QString& name) const { return menus_.value(name, nullptr); }
    QStringList entryNames() const { return order_; }

    QMenu* PreviewPopup = nullptr;
    QMenu* PopDB = nullptr;
    // F1 asks for help even while the help entry itself is not shown.
    QShortcut* helpKey = nullptr;

    // Captions from the language database, then a free mnemonic for every
    // visible entry of each menu.
    void loadCaptions(CaptionLoader& captions);
    void assignMnemonics();

private:
    void hideEmptyMenus();

    QHash<QString, QAction*> entries_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QString> captionKeys_;
    QStringList order_;
};

}  // namespace station
