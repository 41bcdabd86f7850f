/*
 * Builds the request dialog: three buttons, each with a word-wrapped info label beside it in a
 * grid. Auto delete and CleanUp-Wizard hide this dialog and open the clean-up dialog through
 * CleanUpDialogs in automatic or manual opening; Exit rejects. load must run before exec, because
 * it puts in the captions from the language texts and the retention period in days.
 */
#include "database/widgets/CleanRequestForm.h"

#include "core/CaptionLoader.h"
#include "core/ErrorGuard.h"
#include "core/Settings.h"
#include "database/widgets/CleanUpDialogs.h"

#include <QGridLayout>

namespace station {

CleanRequestForm::CleanRequestForm(DatabaseWindowContext& context, CleanUpDialogs& dialogs, QWidget* owner)
    : QDialog(owner), ctx_(context), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("CleanRequestForm"));
    setWindowTitle(QStringLiteral("CleanUp"));
    setModal(true);
    // The same minimum width for all three buttons keeps their column even.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(140);
        return b;
    };
    const auto info = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setMinimumWidth(300);
        return l;
    };
    // The object names set here are the keys load looks the captions up by.
    autoDeleteButton = button("cmdAutoDelete", "Auto delete");
    wizardButton = button("cmdWizard", "CleanUp-Wizard");
    exitButton = button("cmdExit", "Exit");
    autoDeleteInfo = info("lblAutoDeleteInfo");
    wizardInfo = info("lblCleanUpWizardInfo");
    cancelInfo = info("lblCancelInfo");
    auto* layout = new QGridLayout(this);
    layout->addWidget(autoDeleteButton, 0, 0, Qt::AlignTop);
    layout->addWidget(autoDeleteInfo, 0, 1);
    layout->addWidget(wizardButton, 1, 0, Qt::AlignTop);
    layout->addWidget(wizardInfo, 1, 1);
    layout->addWidget(exitButton, 2, 0, Qt::AlignTop);
    layout->addWidget(cancelInfo, 2, 1);
    // Only the label column stretches, so extra width goes to the info texts.
    layout->setColumnStretch(1, 1);
    layout->setVerticalSpacing(12);
    connect(autoDeleteButton, &QPushButton::clicked, this, &CleanRequestForm::autoDelete);
    connect(wizardButton, &QPushButton::clicked, this, &CleanRequestForm::openWizard);
    connect(exitButton, &QPushButton::clicked, this, &CleanRequestForm::leave);
}

void CleanRequestForm::load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("CleanRequestForm Form_Load"));
    CaptionLoader captions(ctx_.texts);
    captions.component(objectName(), [this](const QString& t) { setWindowTitle(t); });
    for (QPushButton* b : {autoDeleteButton, wizardButton, exitButton})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    // StudyDelete counts weeks: StudyDelete 4 gives "28", which replaces %days in all three info
    // texts.
    const QString days = QString::number(7 * int(ctx_.settings.StudyDelete));
    for (QLabel* l : {autoDeleteInfo, wizardInfo, cancelInfo})
        captions.title(l->objectName(), [l, days](QString t) { l->setText(t.replace(QStringLiteral("%days"), days)); });
    captions.logFirstFailure(guard);
    // Resized after the captions are in, since translated texts change the needed size.
    adjustSize();
}

void CleanRequestForm::autoDelete()
{
    // showCleanUp runs the clean-up dialog modally and returns only once it closes, so this dialog
    // is hidden first and accepted afterwards.
    hide();
    dialogs_.showCleanUp(CleanUpForm::Opening::Automatic);
    accept();
}

void CleanRequestForm::openWizard()
{
    hide();
    dialogs_.showCleanUp(CleanUpForm::Opening::Manual);
    accept();
}

}  // namespace station
