// Pictures of every tab of the options dialog in German, English and Swedish,
// as a radiographer sees them on a 1280x1024 screen (the Admin tab as the
// administrator sees it). Run by scripts/options-screenshots on a virtual
// display; writes <out>/options-<language>-<tab>.png and, in German, a refused
// port as options-de-refused.png.
#include "OptionsStation.h"
#include "ui/AccessForm.h"
#include "ui/NodesOptionsPage.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

using namespace station;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: option_screenshots <out-folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const char* languages[3] = {"de", "en", "sv"};
    int written = 0;
    for (int language = 0; language < 3; ++language) {
        test::OptionsStation s(language);
        OptionForm& form = s.open();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        form.move(screen.center() - form.rect().center());
        for (int tab = 0; tab < OptionForm::TabCount; ++tab) {
            if (tab == OptionForm::AdminTab) {
                test::whenShown<AccessForm>([](AccessForm& access) {
                    access.txtPassword->setText(AccessForm::AdministratorPassword);
                    access.cmdOK->click();
                });
            }
            form.tabs->setCurrentIndex(tab);
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                QThread::msleep(10);
            }
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            const QString file = QStringLiteral("%1/options-%2-%3.png").arg(out, languages[language]).arg(tab);
            if (shot.save(file))
                ++written;
            else
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        }
        if (language == 0) {
            // A refused value: the field turns red and a message names it.
            form.tabs->setCurrentIndex(OptionForm::NodesTab);
            form.nodesPage->nodePort[1]->setText(QStringLiteral("70000"));
            form.okButton->click();
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                QThread::msleep(10);
            }
            if (QGuiApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/options-de-refused.png")))
                ++written;
            if (auto* box = form.findChild<QMessageBox*>(QStringLiteral("OptionFormRefusal")))
                box->accept();
        }
        form.reject();
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out));
    return written == 3 * OptionForm::TabCount + 1 ? 0 : 1;
}
