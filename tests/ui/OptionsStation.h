#pragma once

#include "ShellStation.h"
#include "acquisition/widgets/ScannerDialogs.h"
#include "core/widgets/MessageBoxReporter.h"
#include "core/LocalWorklistImport.h"
#include "core/SettingsPersistence.h"
#include "database/CentralDatabase.h"
#include "ui/OptionForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace station::test {

// A station with its settings loaded and the options dialog made for it, as
// the splash makes it: hidden until it is opened.
struct OptionsStation {
    ShellStation shell;
    LocalWorklistImport worklistImport;
    CentralDatabase centralDatabase;
    ScannerSource scanner;
    MessageBoxReporter reporter{nullptr, QStringLiteral("Corvana-Scan")};
    ScannerDialogs scannerDialogs;
    std::unique_ptr<OptionForm> form;

    explicit OptionsStation(int language = 1)
        : shell(language), worklistImport(shell.ctx().AppFolder), scanner(shell.ctx().store, shell.ctx().logger),
          scannerDialogs(scanner, *shell.ctx().texts, shell.ctx().logger, reporter, nullptr)
    {
        StationContext& ctx = shell.ctx();
        ctx.store.setText("GUI", "Language", QString::number(language));
        SettingsPersistence::LoadSettings(ctx.store, ctx.AppFolder, ctx.settings);
        form = std::make_unique<OptionForm>(ctx.settings, ctx.store, ctx.AppFolder, ctx.logger, *ctx.texts,
                                            worklistImport, centralDatabase, scannerDialogs);
    }
    Settings& settings() { return shell.ctx().settings; }
    // What a later start would load.
    Settings stored()
    {
        Settings s;
        SettingsPersistence::LoadSettings(shell.ctx().store, shell.ctx().AppFolder, s);
        return s;
    }
    OptionForm& open()
    {
        form->show();
        return *form;
    }
    // Clicks a tab as the user does.
    void clickTab(int tab)
    {
        QTabBar* bar = form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    QMessageBox* refusal() const { return form->findChild<QMessageBox*>("OptionFormRefusal"); }
};

// Runs answer on the next modal dialog of type Dialog once it is shown.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> answer, int triesLeft = 500)
{
    QTimer::singleShot(10, [answer, triesLeft] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (triesLeft > 0)
            whenShown<Dialog>(answer, triesLeft - 1);
    });
}

}  // namespace station::test
