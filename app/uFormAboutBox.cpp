#include "app/uFormAboutBox.h"

#include "app/TampileurLook.h"
#include "app/VersionInfo.h"

#include <QDate>
#include <QMouseEvent>

namespace {

constexpr int kWidth = 458;
constexpr int kHeight = 230;
constexpr int kFooterHeight = 37;
constexpr TColor kPanelColour = 7621411;
constexpr TColor kFooterTextColour = 16316664;
constexpr double kOpacity = 230.0 / 255.0;

} // namespace

TFormAboutBox::TFormAboutBox(const QString& publisherName, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FormAboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(kOpacity);
    setFont(TampileurLook::gotham(11));
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, TampileurLook::toQColor(kPanelColour));
    panel.setColor(QPalette::WindowText, TampileurLook::toQColor(kFooterTextColour));
    setPalette(panel);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight - kFooterHeight);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/logo-about.png")));

    imageClose_ = new QLabel(this);
    imageClose_->setObjectName(QStringLiteral("ImageClose"));
    imageClose_->setGeometry(427, 8, 23, 29);
    imageClose_->setAlignment(Qt::AlignCenter);
    imageClose_->setPixmap(QPixmap(QStringLiteral(":/pictures/close.png")));
    imageClose_->setCursor(Qt::PointingHandCursor);
    imageClose_->setToolTip(QStringLiteral("Fermer la fenetre"));
    imageClose_->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, kHeight - kFooterHeight, kWidth, kFooterHeight);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);

    // The creation step: the close picture stays hidden until the opener shows it.
    imageClose_->setVisible(false);
    Label1->setText(footerText(GetFileVersion(), QDate::currentDate().year(), publisherName));

    if (owner != nullptr)
        move(owner->frameGeometry().center() - rect().center());
}

QString TFormAboutBox::footerText(const QString& version, int year, const QString& publisherName) {
    return QStringLiteral("Tampileur pour Windows version ") + version + QStringLiteral("\r\n©") +
           QString::number(year) + QLatin1Char(' ') + publisherName;
}

bool TFormAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imageClose_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
