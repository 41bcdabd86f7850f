/*
 * Runs the modal options dialog: eight option pages in tabs, a locked-settings notice, and
 * OK/Cancel. Each time the dialog is shown, every page is filled from Settings, the texts of the
 * checked fields are remembered and the tab locks are applied; moving to the Admin tab asks for
 * access first. OK looks for an edited field that its rule refuses and stops with a message.
 * Otherwise it stores all pages, saves, applies the language and local worklist import, closes and
 * emits what changed. Cancel stores nothing from the pages.
 */
#include "ui/OptionForm.h"

#include "acquisition/widgets/ScannerDialogs.h"
#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"
#include "core/LocalWorklistImport.h"
#include "core/SettingsPersistence.h"
#include "core/SettingsStore.h"
#include "database/CentralDatabase.h"
#include "output/widgets/PrinterList.h"
#include "ui/AccessForm.h"
#include "ui/AdminOptionsPage.h"
#include "ui/CaptionLoader.h"
#include "ui/DisplayOptionsPage.h"
#include "ui/ImageOptionsPage.h"
#include "ui/NodesOptionsPage.h"
#include "ui/PrintOptionsPage.h"
#include "ui/QueryOptionsPage.h"
#include "ui/ScannerOptionsPage.h"
#include "ui/WorklistOptionsPage.h"

#include <QAbstractButton>
#include <QFrame>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace station {

namespace {

constexpr int kTwipsPerPixel = 15;
const char* const kRefusedProperty = "refusedValue";

// Controls whose captions come from the language database, by design name.
bool isCaptioned(const QString& name)
{
    // Matches names such as "cmdOK", "chkAutoListen" or "lblRcvPort"; "txtLocalAET" is skipped,
    // and so is a prefix followed by a digit or underscore.
    static const QRegularExpression captioned(QStringLiteral("^(cmd|chk|frm|lbl)[A-Za-z]"));
    return captioned.match(name).hasMatch();
}

void markRefused(QWidget* field, bool refused)
{
    field->setProperty(kRefusedProperty, refused);
    if (!refused) {
        // An empty palette makes the field take its parent's colours again, undoing the red.
        field->setPalette(QPalette());  // the inherited colours, a disabled field's grey among them
        return;
    }
    QPalette palette = field->palette();
    // Only the Active and Inactive groups turn red, so a disabled field keeps the usual disabled
    // look.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, QColor(255, 0, 0));
    field->setPalette(palette);
}

}  // namespace

OptionForm::OptionForm(Settings& settings, const SettingsStore& store, const QString& appFolder, const Logger& logger,
                       LanguageTexts& texts, LocalWorklistImport& worklistImport, CentralDatabase& centralDatabase,
                       ScannerDialogs& scannerDialogs, QWidget* owner)
    : QDialog(owner), settings_(settings), store_(store), appFolder_(appFolder), logger_(logger), texts_(texts),
      worklistImport_(worklistImport), centralDatabase_(centralDatabase), scannerDialogs_(scannerDialogs)
{
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    buildTabs();

    auto* notice = new QFrame(this);
    notice->setFrameShape(QFrame::StyledPanel);
    lockedNotice = notice;
    lockedNotice->setObjectName(QStringLiteral("picSettingsLabel"));
    lockedNotice->setAutoFillBackground(true);
    QPalette noticeColours = lockedNotice->palette();
    noticeColours.setColor(QPalette::Window, QColor(255, 236, 179));
    noticeColours.setColor(QPalette::WindowText, Qt::black);
    lockedNotice->setPalette(noticeColours);
    auto* lockedText = new QLabel(QStringLiteral("Settings locked"), lockedNotice);
    lockedText->setObjectName(QStringLiteral("lblLockedSettings"));
    auto* noticeLayout = new QHBoxLayout(lockedNotice);
    // The text sits 120 twips from the notice's left edge; the notice fits it.
    noticeLayout->setContentsMargins(120 / kTwipsPerPixel, 3, 120 / kTwipsPerPixel, 3);
    noticeLayout->addWidget(lockedText);
    // The fixed policy keeps the notice at the size of its text, and the stretch beside it takes
    // the spare width.
    lockedNotice->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lockedNotice->hide();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    // Enter in any field triggers OK and with it the rule check; Cancel is kept from becoming the
    // default when it has focus.
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lockedNotice);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // textEdited fires only on user edits, not on setText. Filling the pages therefore leaves the
    // marks alone, while typing in a refused field clears its red at once.
    for (int tab = 0; tab < TabCount; ++tab) {
        for (const OptionFieldRule& rule : page(tab)->rules())
            connect(rule.field, &QLineEdit::textEdited, this, [field = rule.field] { markRefused(field, false); });
    }
    connect(tabs, &QTabWidget::currentChanged, this, &OptionForm::showTab);
    connect(imagePage, &ImageOptionsPage::modalityPicked, this, &OptionForm::pickModality);
    // The scanner selection shows its own outcome; the dialog does not look at it.
    connect(scannerPage->chooseSource, &QPushButton::clicked, this, [this] { scannerDialogs_.selectSource(); });
    // The printer list works on the print page's tree and owns the add, edit and delete slots its
    // buttons trigger.
    printerList_ = new PrinterList(printPage->printers, store_, texts_, logger_, this);
    connect(printPage->addPrinter, &QPushButton::clicked, printerList_, &PrinterList::add);
    connect(printPage->editPrinter, &QPushButton::clicked, printerList_, &PrinterList::edit);
    connect(printPage->deletePrinter, &QPushButton::clicked, printerList_, &PrinterList::remove);
    connect(okButton, &QPushButton::clicked, this, &OptionForm::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &OptionForm::reject);

    // Runs once, after every page exists, because it finds the captioned controls by searching the
    // children.
    loadCaptions();
    adminPage->hide();
    resize(sizeHint());
}

OptionForm::~OptionForm() = default;

void OptionForm::buildTabs()
{
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("OptionTabs"));
    // Every tab in sight: the dialog grows to hold them rather than scroll them.
    tabs->setUsesScrollButtons(false);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
    imagePage = new ImageOptionsPage;
    scannerPage = new ScannerOptionsPage;
    nodesPage = new NodesOptionsPage;
    worklistPage = new WorklistOptionsPage;
    queryPage = new QueryOptionsPage;
    displayPage = new DisplayOptionsPage;
    printPage = new PrintOptionsPage;
    adminPage = new AdminOptionsPage;
    // The row order fixes the tab indices; page() lists the pages in the same order, and ImageTab
    // to AdminTab must match both.
    const struct {
        OptionsPage* page;
        const char* caption;
    } pages[TabCount] = {{imagePage, "Image"},      {scannerPage, "Scanner"}, {nodesPage, "DICOM Nodes"},
                         {worklistPage, " Worklist"}, {queryPage, "DICOM Query"}, {displayPage, "GUI"},
                         {printPage, "Print"},       {adminPage, "Admin"}};
    for (const auto& p : pages) {
        // The tab holds the panel, so that a locked panel is disabled and the
        // Admin panel hidden while its tab stays.
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(p.page);
        tabs->addTab(holder, QString::fromUtf8(p.caption));
    }
}

OptionsPage* OptionForm::page(int tab) const
{
    OptionsPage* pages[TabCount] = {imagePage, scannerPage, nodesPage,   worklistPage,
                                    queryPage, displayPage, printPage, adminPage};
    return tab >= 0 && tab < TabCount ? pages[tab] : nullptr;
}

void OptionForm::loadCaptions()
{
    ErrorGuard guard(logger_, QStringLiteral("OptionForm Form_Load"));
    CaptionLoader captions(texts_);
    captions.component(objectName(), [this](const QString& text) { setWindowTitle(text); });
    // Tabs 0 to 6 by the tab control's name and "_1" to "_7"; "Admin" keeps its caption.
    for (int tab = ImageTab; tab < AdminTab; ++tab)
        captions.component(QStringLiteral("OptionTabs_%1").arg(tab + 1),
                           [this, tab](const QString& text) { tabs->setTabText(tab, text); });
    // findChildren searches the whole tree, so controls inside the pages are captioned too.
    // Buttons and group boxes load component texts; labels load title texts.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!isCaptioned(name))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            captions.component(name, [button](const QString& text) { button->setText(text); });
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            captions.component(name, [box](const QString& text) { box->setTitle(text); });
        else if (auto* label = qobject_cast<QLabel*>(w))
            captions.title(name, [label](const QString& text) { label->setText(text); });
    }
    // Columns are numbered from 1 in the lookup, e.g. column 0 loads "lvPrinter.Column(1)".
    for (int column = 0; column < PrintOptionsPage::PrinterColumns; ++column)
        captions.title(QStringLiteral("lvPrinter.Column(%1)").arg(column + 1), [this, column](const QString& text) {
            printPage->printers->headerItem()->setText(column, text);
        });
    // The start tab list offers the main window's tabs by their captions.
    const char* mainTabs[3] = {"Main Menu", "Query", "Patient Data"};
    QStringList startTabs;
    for (int i = 0; i < 3; ++i) {
        // Numbered from 0, unlike the option tabs; an empty lookup keeps the English caption, e.g.
        // "Query" for MainTabs_1.
        const QString caption = captions.componentText(QStringLiteral("MainTabs_%1").arg(i));
        startTabs << (caption.isEmpty() ? QString::fromLatin1(mainTabs[i]) : caption);
    }
    displayPage->setStartTabs(startTabs);
    captions.logFirstFailure(guard);
}

// A tab is locked unless its Settings flag is exactly 1, so 0 and any other value lock it. Tabs
// not listed are never locked here; Admin is handled by applyLocks.
bool OptionForm::isLocked(int tab) const
{
    switch (tab) {
    case ScannerTab: return settings_.T1bUc != 1;
    case NodesTab: return settings_.T2bCu != 1;
    case WorklistTab: return settings_.T3CbU != 1;
    case PrintTab: return settings_.T4rs4 != 1;
    default: return false;
    }
}

bool OptionForm::showsRefusal(const QWidget* field) { return field->property(kRefusedProperty).toBool(); }

// Preparing here catches show(), open() and exec() alike. It runs only on the change from hidden
// to shown, so showing the dialog again while it is visible keeps the user's edits.
void OptionForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        prepareOpening();
    QDialog::setVisible(visible);
}

void OptionForm::prepareOpening()
{
    // While set, showTab ignores the switch away from Admin, so no access form and no half-done
    // locks; applyLocks runs below once the pages are filled.
    opening_ = true;
    if (tabs->currentIndex() == AdminTab)
        tabs->setCurrentIndex(ImageTab);
    administrator_ = false;
    for (int tab = 0; tab < TabCount; ++tab)
        page(tab)->fill(settings_);
    // The language comes from the store, not Settings; an unreadable value shows language 0.
    displayPage->showLanguage(
        SettingsStore::toSmallInt(store_.text(QStringLiteral("GUI"), QStringLiteral("Language"), QStringLiteral("0")))
            .value_or(0));
    shownLanguage_ = displayPage->chosenLanguage();
    shownTexts_.clear();
    for (int tab = 0; tab < TabCount; ++tab) {
        for (const OptionFieldRule& rule : page(tab)->rules()) {
            // Remembered texts are exempt from the check on OK, so an old value that breaks its
            // rule does not block saving while left untouched.
            shownTexts_.insert(rule.field, rule.field->text());
            markRefused(rule.field, false);
        }
    }
    applyLocks(tabs->currentIndex());
    ErrorGuard guard(logger_, QStringLiteral("OptionForm Form_Activate"));
    guard.step([this] { printerList_->fill(); });
    opening_ = false;
}

void OptionForm::showTab(int index)
{
    if (opening_)
        return;
    // Hidden first; applyLocks shows it again when the new tab calls for it.
    lockedNotice->hide();
    // The access form runs modally with administrator_. applyLocks then reads the flag: while it
    // is false, the Admin page stays hidden behind the notice.
    if (index == AdminTab && !administrator_) {
        AccessForm access(logger_, texts_, administrator_, this);
        access.exec();
    }
    applyLocks(index);
}

void OptionForm::applyLocks(int index)
{
    // E.g. on the Nodes tab with T2bCu = 0 and no administrator, the notice shows and the Nodes
    // page is disabled. On the Admin tab the notice shows until access is given.
    lockedNotice->setVisible(!administrator_ && (isLocked(index) || index == AdminTab));
    adminPage->setVisible(administrator_);
    // All four lockable pages are set each time, not only the current one, so the check on OK
    // finds every locked field disabled.
    for (int tab : {ScannerTab, NodesTab, WorklistTab, PrintTab})
        page(tab)->setEnabled(administrator_ || !isLocked(tab));
}

// Returns the first failing rule, scanning tabs in order, and writes its tab into *tab; nullptr
// when everything passes.
const OptionFieldRule* OptionForm::refusedField(int* tab) const
{
    // Folders are checked last: a folder that passes is created, and it
    // should only be created when everything else can be stored too.
    for (bool folders : {false, true}) {
        for (int t = 0; t < TabCount; ++t) {
            for (const OptionFieldRule& rule : page(t)->rules()) {
                // Disabled fields, those of locked pages among them, are skipped.
                if ((rule.kind == OptionFieldRule::Kind::Folder) != folders || !rule.field->isEnabled())
                    continue;
                const QString text = rule.field->text();
                // An unchanged text passes without its rule, so a Folder rule is not run on it and
                // creates nothing.
                if (text == shownTexts_.value(rule.field) || rule.accepts(text))
                    continue;
                *tab = t;
                return &rule;
            }
        }
    }
    return nullptr;
}

QString OptionForm::refusalText(const OptionFieldRule& rule, int tab) const
{
    LanguageTexts::Batch batch(texts_);
    // Falls back to the English design text when the language database gives none.
    auto text = [](const QString& found, const char* design) {
        return found.isEmpty() ? QString::fromUtf8(design) : found;
    };
    QString message;
    switch (rule.kind) {
    case OptionFieldRule::Kind::Port:
        message = text(texts_.TitleText(QStringLiteral("OptionForm.RefusedPort")),
                       "%1: \"%2\" is no port number from 1 to 65535.");
        break;
    case OptionFieldRule::Kind::AeTitle:
        message = text(texts_.TitleText(QStringLiteral("OptionForm.RefusedAeTitle")),
                       "%1: \"%2\" is no AE title. An AE title has 1 to 16 characters, without backslash and "
                       "without control characters.");
        break;
    case OptionFieldRule::Kind::Number:
        message = text(texts_.TitleText(QStringLiteral("OptionForm.RefusedNumber")),
                       "%1: \"%2\" is no number from %3 to %4.");
        break;
    case OptionFieldRule::Kind::Folder:
        message = text(texts_.TitleText(QStringLiteral("OptionForm.RefusedFolder")),
                       "%1: the folder \"%2\" cannot be created or written. Please give the full path of a "
                       "folder the station may write to.");
        break;
    }
    // The trimmed tab caption, then the rule's own name, e.g. "DICOM Nodes › Archive nodes › Node
    // 2 › Port".
    const QString field = tabs->tabText(tab).trimmed() + QStringLiteral(" \u203A ") + rule.fieldName();
    // Control characters of the value would garble the box; they show as "?".
    QString value = rule.field->text();
    // E.g. a pasted tab character shows as "?".
    for (QChar& c : value)
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    message.replace(QStringLiteral("%1"), field).replace(QStringLiteral("%2"), value);
    message.replace(QStringLiteral("%3"), QString::number(rule.minimum))
        .replace(QStringLiteral("%4"), QString::number(rule.maximum));
    return message + QStringLiteral("\n\n")
        + text(texts_.TitleText(QStringLiteral("OptionForm.NothingSaved")), "Nothing has been saved.");
}

void OptionForm::refuse(const OptionFieldRule& rule, int tab)
{
    // Changing the tab here runs showTab, so the locks and the notice follow the refused field's
    // tab.
    tabs->setCurrentIndex(tab);
    markRefused(rule.field, true);
    rule.field->setFocus();
    rule.field->selectAll();
    // open() rather than exec() keeps the dialog open with the refused field selected for
    // correction; the box deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), refusalText(rule, tab),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("OptionFormRefusal"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void OptionForm::confirm()
{
    int tab = 0;
    // Checked before anything is written, which is what the message's "Nothing has been saved"
    // line states.
    if (const OptionFieldRule* rule = refusedField(&tab)) {
        refuse(*rule, tab);
        return;
    }
    ErrorGuard guard(logger_, QStringLiteral("OptionForm cmdOK_Click"));
    administrator_ = false;
    // Copy taken before storing, to tell below which settings changed.
    const Settings before = settings_;
    OptionChanges changes;
    guard.step([&] { store(); });
    guard.step([&] { centralDatabase_.assignServer(settings_.DBServer); });
    guard.step([&] {
        const QWidget* owner = parentWidget();
        // The owner's pixel position is saved in twips, e.g. x = 100 becomes 1500; without an
        // owner the stored position is kept.
        const float left = owner ? float(owner->x() * kTwipsPerPixel) : settings_.x;
        const float top = owner ? float(owner->y() * kTwipsPerPixel) : settings_.y;
        SettingsPersistence::SaveSettings(store_, appFolder_, settings_, left, top);
    });
    guard.step([&] {
        // Written only when changed; changes.language tells the main window that it shows at the
        // next start.
        if (displayPage->chosenLanguage() != shownLanguage_) {
            store_.setText(QStringLiteral("GUI"), QStringLiteral("Language"),
                           QString::number(displayPage->chosenLanguage()));
            changes.language = true;
        }
    });
    // Called on every OK with the current flag, not only when it changed.
    guard.step([&] { worklistImport_.apply(settings_.ImportLocalGDT == 1); });

    changes.commandPanels =
        before.TouchScreen != settings_.TouchScreen || before.MammoButtons != settings_.MammoButtons;
    changes.storageService =
        before.AutoListen != settings_.AutoListen || before.ReceivingPort != settings_.ReceivingPort;
    // The old port lets the main window move the service away from the port it used.
    changes.previousReceivingPort = before.ReceivingPort;
    changes.localWorklistImport = before.ImportLocalGDT != settings_.ImportLocalGDT;
    if (tabs->currentIndex() == AdminTab)
        tabs->setCurrentIndex(ImageTab);
    // Closed before the signal, so handlers of optionsApplied find the dialog already hidden.
    QDialog::accept();
    emit optionsApplied(changes);
}

void OptionForm::store()
{
    // In tab order: the query takes node 1 of the DICOM nodes stored before it.
    for (int tab = 0; tab < TabCount; ++tab)
        page(tab)->store(settings_);
}

// Nothing from the pages is stored; administrator rights are dropped and the Admin tab is left, as
// on OK.
void OptionForm::reject()
{
    administrator_ = false;
    if (tabs->currentIndex() == AdminTab)
        tabs->setCurrentIndex(ImageTab);
    QDialog::reject();
}

void OptionForm::pickModality(int index, const QString& modality)
{
    // At once and kept on Cancel; the SOP class goes with it, so that the
    // images made from now on stay valid objects of their class.
    settings_.ImageModality = modality;
    settings_.Modality_Index = qint16(index);
    settings_.SopClassUid = Settings::sopClassFor(modality);
}

}  // namespace station
