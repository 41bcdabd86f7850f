#include "core/widgets/SplashForm.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace station {

SplashForm::SplashForm(const QString& appFolder, const StationIdentity& identity, std::function<void()> loadMainWindow,
                       QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), loadMainWindow_(std::move(loadMainWindow))
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(identity.ApplicationTitle);
    setFixedSize(600, 340);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(16, 32, 56));
    pal.setColor(QPalette::WindowText, QColor(230, 236, 245));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    // Both product labels show the application title; the first is set large and bold, the second
    // small.
    for (int i = 0; i < 2; ++i) {
        lblProduct[i] = new QLabel(identity.ApplicationTitle, this);
        lblProduct[i]->setObjectName(QStringLiteral("lblProduct_%1").arg(i));
    }
    QFont big = lblProduct[0]->font();
    big.setPointSize(30);
    big.setBold(true);
    lblProduct[0]->setFont(big);
    QFont sub = lblProduct[1]->font();
    sub.setPointSize(12);
    lblProduct[1]->setFont(sub);
    lblVersion = new QLabel(identity.VersionText, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCopyright = new QLabel(identity.CopyrightText, this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setWordWrap(true);
    layout->addWidget(lblProduct[0]);
    layout->addWidget(lblProduct[1]);
    layout->addWidget(lblVersion);
    layout->addStretch(1);
    layout->addWidget(lblCopyright);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QString logo = appFolder + QStringLiteral("/icons/logo.bmp");
    // Without the logo file the label is hidden, and placeLogo then returns without moving it.
    if (QFile::exists(logo)) {
        const QPixmap pixmap(logo);
        Image1->setPixmap(pixmap);
        Image1->resize(pixmap.size());
        placeLogo();
    } else {
        Image1->hide();
    }

    setFocusPolicy(Qt::StrongFocus);  // the window sees keys before its controls
    // Centres on the screen's available area (without task bars) only when a primary screen
    // exists.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1.setInterval(2000);
    // The timer repeats, but onTimer stops it before anything else, so the callback runs once.
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, &SplashForm::onTimer);
    Timer1.start();
}

void SplashForm::placeLogo()
{
    // 200 twips from the right edge and 500 twips from the bottom edge.
    if (!Image1 || Image1->isHidden())
        return;
    // With integer division the margins are 200 / 15 = 13 and 500 / 15 = 33 pixels.
    Image1->move(width() - Image1->width() - 200 / TwipsPerPixel, height() - Image1->height() - 500 / TwipsPerPixel);
}

void SplashForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLogo();
}

void SplashForm::keyPressEvent(QKeyEvent* event)
{
    // The key is accepted and not handed to QWidget, so nothing reacts to it.
    event->accept();  // the splash swallows keys while it stands
}

void SplashForm::onTimer()
{
    // Stopping first keeps the repeating timer from firing again while the main window loads.
    Timer1.stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (loadMainWindow_)
        loadMainWindow_();
    QApplication::restoreOverrideCursor();
    close();
    // Deletion is deferred because this runs inside the splash's own timer slot.
    deleteLater();
}

}  // namespace station
