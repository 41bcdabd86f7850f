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
    cmdAutoDelete = button("cmdAutoDelete", "Auto delete");
    cmdWizard = button("cmdWizard", "CleanUp-Wizard");
    cmdExit = button("cmdExit", "Exit");
    lblAutoDeleteInfo = info("lblAutoDeleteInfo");
    lblCleanUpWizardInfo = info("lblCleanUpWizardInfo");
    lblCancelInfo = info("lblCancelInfo");
    auto* layout = new QGridLayout(this);
    layout->addWidget(cmdAutoDelete, 0, 0, Qt::AlignTop);
    layout->addWidget(lblAutoDeleteInfo, 0, 1);
    layout->addWidget(cmdWizard, 1, 0, Qt::AlignTop);
    layout->addWidget(lblCleanUpWizardInfo, 1, 1);
    layout->addWidget(cmdExit, 2, 0, Qt::AlignTop);
    layout->addWidget(lblCancelInfo, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setVerticalSpacing(12);
    connect(cmdAutoDelete, &QPushButton::clicked, this, &CleanRequestForm::cmdAutoDelete_Click);
    connect(cmdWizard, &QPushButton::clicked, this, &CleanRequestForm::cmdWizard_Click);
    connect(cmdExit, &QPushButton::clicked, this, &CleanRequestForm::cmdExit_Click);
}

void CleanRequestForm::Form_Load()
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("CleanRequestForm Form_Load"));
    CaptionLoader captions(ctx_.texts);
    captions.component(objectName(), [this](const QString& t) { setWindowTitle(t); });
    for (QPushButton* b : {cmdAutoDelete, cmdWizard, cmdExit})
        captions.component(b->objectName(), [b](const QString& t) { b->setText(t); });
    const QString days = QString::number(7 * int(ctx_.settings.StudyDelete));
    for (QLabel* l : {lblAutoDeleteInfo, lblCleanUpWizardInfo, lblCancelInfo})
        captions.title(l->objectName(), [l, days](QString t) { l->setText(t.replace(QStringLiteral("%days"), days)); });
    captions.logFirstFailure(guard);
    adjustSize();
}

void CleanRequestForm::cmdAutoDelete_Click()
{
    hide();
    dialogs_.showCleanUp(CleanUpForm::Opening::Automatic);
    accept();
}

void CleanRequestForm::cmdWizard_Click()
{
    hide();
    dialogs_.showCleanUp(CleanUpForm::Opening::Manual);
    accept();
}

}  // namespace station
