#include "app/uFormHelp.h"

#include "app/TampileurLook.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>

namespace {

constexpr int kWidth = 711;
constexpr int kHeight = 652;
constexpr int kFooterHeight = 37;
constexpr int kMargin = 3;

} // namespace

TFormHelp::TFormHelp(QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("FormHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Aide - Tampileur"));
    setFixedSize(kWidth, kHeight);
    setFont(TampileurLook::tahoma(11));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin,
                             kHeight - kFooterHeight - 2 * kMargin);
    WebBrowser1->setOpenLinks(true);
    WebBrowser1->setOpenExternalLinks(false);

    // The page's own context menu gives way to the window's one-item menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("Menu 1"))->setObjectName(QStringLiteral("Menu11"));
    WebBrowser1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WebBrowser1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(WebBrowser1->mapToGlobal(at)); });

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, kHeight - kFooterHeight, kWidth, 2);

    JvFooterBtn3 = new QPushButton(QStringLiteral("Fermer"), this);
    JvFooterBtn3->setObjectName(QStringLiteral("JvFooterBtn3"));
    JvFooterBtn3->setGeometry(kWidth - 8 - 74, kHeight - kFooterHeight + 7, 74, 23);
    JvFooterBtn3->setFlat(true);
    connect(JvFooterBtn3, &QPushButton::clicked, this, &QWidget::close);
    // The window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, JvFooterBtn3, &QPushButton::click);

    if (owner != nullptr)
        move(owner->frameGeometry().center() - rect().center());
}

QUrl TFormHelp::helpPageUrl(const QString& programFolder) {
    return QUrl::fromLocalFile(programFolder + QStringLiteral("/assets/htdocs/help.htm"));
}

void TFormHelp::showEvent(QShowEvent* event) {
    WebBrowser1->setSource(helpPageUrl(QCoreApplication::applicationDirPath()));
    QWidget::showEvent(event);
}
