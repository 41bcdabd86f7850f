#include "ui/AboutForm.h"

#include "ui/CaptionLoader.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace station {

QString AboutForm::legalNotice()
{
    return QStringLiteral(
        "This station is free software and comes without any warranty.\n"
        "It helps to acquire and review images; it does not make a diagnosis.\n"
        "Read images for a diagnosis only on a display approved for that purpose.\n"
        "Patient data shown here is confidential: protect it as the law requires.");
}

AboutForm::AboutForm(StationContext& context, QWidget* parent) : QDialog(parent)
{
    // Object names are the keys the caption look-up uses, so renaming a widget changes which text
    // it gets.
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(context.identity.ApplicationTitle);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const QString logo = logoPath(context.AppFolder);
    // Shown at its own size, as on the splash window.
    if (QFile::exists(logo)) {
        const QPixmap pixmap(logo);
        Image1->setPixmap(pixmap);
        // The fixed size keeps the layout from stretching or shrinking the logo.
        Image1->setFixedSize(pixmap.size());
    }
    // The logo stays hidden when the file is missing or does not load as a pixmap.
    Image1->setVisible(!Image1->pixmap().isNull());

    auto* product = new QLabel(context.identity.ApplicationTitle, this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont big = product->font();
    // The title font is 1.8 times the label's default size and bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    lblVersion = new QLabel(context.identity.VersionText, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCopy = new QLabel(context.identity.CopyrightText, this);
    lblCopy->setObjectName(QStringLiteral("lblCopy"));
    lblCopy->setWordWrap(true);
    lblWarning = new QLabel(legalNotice(), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setFrameShape(QFrame::StyledPanel);
    lblWarning->setMargin(6);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is triggered by Enter.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(lblVersion);
    texts->addWidget(lblCopy);
    // The stretch keeps the three text lines at the top next to the logo.
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* bottom = new QHBoxLayout;
    // The stretch pushes the OK button to the right edge.
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    // Given the dialog as parent, this layout is installed on it and takes over the nested
    // layouts.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblWarning);
    layout->addLayout(bottom);
    setMinimumWidth(520);

    // The guard is created only after every widget exists, so the caption callbacks always find
    // their labels.
    ErrorGuard guard(context.logger, QStringLiteral("AboutForm Form_Load"));
    CaptionLoader captions(*context.texts);
    // The callbacks overwrite the English texts set above whenever the loader has a caption for
    // that object name.
    captions.title(lblWarning->objectName(), [this](const QString& text) { lblWarning->setText(text); });
    captions.component(cmdOK->objectName(), [this](const QString& text) { cmdOK->setText(text); });
    captions.logFirstFailure(guard);
}

}  // namespace station
