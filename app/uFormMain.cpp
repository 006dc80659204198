#include "app/uFormMain.h"

#include "app/TGradient.h"
#include "app/TampileurLook.h"
#include "app/VersionInfo.h"
#include "capture/OmniMessageQueue.h"
#include "capture/ScannerSelection.h"
#include "capture/SerialScanner.h"
#include "capture/uTampileurMsg.h"
#include "capture/window/ForegroundWindow.h"
#include "common/ApplicationFolders.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"
#include "common/VersionFile.h"
#include "platform/RunningCopy.h"
#include "platform/SystemLog.h"
#include "platform/window/WindowCaption.h"
#include "validation/GuardedApplication.h"
#include "validation/ProgressDialog.h"
#include "validation/store/uDBMain.h"
#include "validation/workflow/ValidationDisplay.h"

#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

namespace {

constexpr int kClientWidth = 444;
constexpr int kClientHeight = 266;
constexpr int kQueueCapacity = 1000;
constexpr int kResetIntervalMs = 6000;
// Every task may wait on the network: a thread each for a validation, the quota refresh's
// hand-off and its request, and the connection test's request, whatever the processor count.
constexpr int kTaskThreads = 4;
constexpr TColor kFooterColour = 6579300;
constexpr TColor kQuotaColour = 1918441;
const QString kQuotaHint = QStringLiteral("Nombre de Validation restante");

ServiceEndpoint endpointOf(const ValidatorSettings& settings) {
    ServiceEndpoint endpoint;
    endpoint.rootUrl = settings.serviceRootUrl;
    endpoint.extraCaFile = settings.serviceCaFile;
    return endpoint;
}

QLabel* pictureLabel(const QString& name, const QString& picture, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap(picture));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setTextColour(QWidget* widget, TColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, TampileurLook::toQColor(colour));
    widget->setPalette(palette);
}

} // namespace

TFormMain::TFormMain(const ValidatorSettings& settings, TDBMain& store, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , settings_(settings)
    , services_(store, endpointOf(settings)) {
    setObjectName(QStringLiteral("FormMain"));
    tasks_.setMaxThreadCount(kTaskThreads);
    buildControls();
    buildMenu();
    FormCreate();
    // A second start of the validator in the session brings this window back, for as long as
    // the window lives.
    answerAsRunningCopy([this] { TrayIcon1DblClick(); }).release()->setParent(this);
}

TFormMain::~TFormMain() {
    // Nothing running in the background may outlive the client, the store or this window:
    // the requests under way end at once, and their tasks with them.
    services_.abandon();
    connectionTestCancellation_.cancel();
    tasks_.waitForDone();
}

void TFormMain::buildControls() {
    // The caption stays empty: the caption-bar button carries the program's name.
    setWindowTitle(QString());
    setWindowIcon(QIcon(QStringLiteral(":/pictures/tampileur.png")));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(TampileurLook::gotham(16));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Gradient1 = new TGradient(this);
    Gradient1->setObjectName(QStringLiteral("Gradient1"));
    Gradient1->setGeometry(0, 0, kClientWidth, 246);

    Image1 = pictureLabel(QStringLiteral("Image1"), QStringLiteral(":/pictures/logo.png"), this);
    Image1->setGeometry(196, 8, 52, 57);

    LabelInfoMessage = new QLabel(this);
    LabelInfoMessage->setObjectName(QStringLiteral("LabelInfoMessage"));
    LabelInfoMessage->setGeometry(8, 184, 428, 41);
    LabelInfoMessage->setAlignment(Qt::AlignCenter);
    LabelInfoMessage->setTextFormat(Qt::PlainText);
    LabelInfoMessage->setFont(TampileurLook::gothamBlack(19));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(3, kClientHeight - 3 - 14, 438, 14);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(TampileurLook::gotham(11));
    setTextColour(Label1, kFooterColour);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 77, 428, 90);
    GroupBox1->setAutoFillBackground(true);

    Image2 =
        pictureLabel(QStringLiteral("Image2"), QStringLiteral(":/pictures/quota.png"), GroupBox1);
    Image2->setGeometry(17, 33, 24, 24);
    Image2->setToolTip(kQuotaHint);

    LabelQuotas = new QLabel(QStringLiteral("0"), GroupBox1);
    LabelQuotas->setObjectName(QStringLiteral("LabelQuotas"));
    LabelQuotas->move(47, 34);
    LabelQuotas->setTextFormat(Qt::PlainText);
    LabelQuotas->setFont(TampileurLook::gothamBlack(19));
    setTextColour(LabelQuotas, kQuotaColour);
    LabelQuotas->setToolTip(kQuotaHint);
    LabelQuotas->adjustSize();

    btnGetQuotas = new QToolButton(GroupBox1);
    btnGetQuotas->setObjectName(QStringLiteral("btnGetQuotas"));
    btnGetQuotas->setGeometry(272, 27, 145, 36);
    btnGetQuotas->setText(QStringLiteral("Mettre à jour"));
    btnGetQuotas->setToolTip(QStringLiteral("Cliquez pour mettre à jour votre quota"));
    btnGetQuotas->setIcon(QIcon(QStringLiteral(":/pictures/menu/update.png")));
    btnGetQuotas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnGetQuotas->setAutoRaise(true);
    connect(btnGetQuotas, &QToolButton::clicked, this, &TFormMain::btnGetQuotasClick);

    TimerGradientStop = new QTimer(this);
    TimerGradientStop->setObjectName(QStringLiteral("TimerGradientStop"));
    // The waiting look comes back 6000 ms after the outcome, not within a coarse timer's 5 %.
    TimerGradientStop->setTimerType(Qt::PreciseTimer);
    connect(TimerGradientStop, &QTimer::timeout, this, &TFormMain::TimerGradientStopTimer);

    TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(GuardedApplication::title());
    // Status-notifier trays (KDE Plasma, Xfce, LXQt, Cinnamon, GNOME's AppIndicator extension)
    // report a click as an activation only, never as a double click; the older XEmbed trays
    // report the activation, then the double click. Either brings the window back.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    TrayIcon1DblClick();
            });

    JvProgressDialogValidate = new ProgressDialog(QStringLiteral("Tampileur"),
                                                  QStringLiteral("Validation en cours..."), this);
    JvProgressDialogValidate->setObjectName(QStringLiteral("JvProgressDialogValidate"));

    // Placed at the centre of the desktop when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormMain::FormCreate() {
    scannerSelection_ = new ScannerSelection(this, *this, Log());
    FResponseQueue = new TOmniMessageQueue(kQueueCapacity, this);
    FResponseQueue->setHandler([this](TOmniMessageQueue& sender, const TOmniMessage& msg) {
        HandleThreadMessage(sender, msg);
    });

    // A failure here leaves the rest of this block undone (no scanner, no version file) and
    // the window without a serial port, but the window still opens.
    try {
        // A known serial scanner's port, else the keyboard-style scanners through the
        // raw-input interceptor.
        scannerSelection_->run();
        // An updater reads the version file, then signals every validator to end: the receiver
        // listens from before the file exists, so that no signal can come in between and be lost.
        MsgReceiver();
        WriteVersionFile();
    } catch (const std::exception& error) {
        abandonSetUp(error);
    } catch (...) {
        abandonSetUp(std::runtime_error("exception inconnue"));
    }

    qApp->installEventFilter(MsgReceiver());
    FIsValidating = false;
    applyLook(waitingLook());
    TimerGradientStop->stop();
    TimerGradientStop->setInterval(kResetIntervalMs);
    Label1->setText(QStringLiteral("© ") + QString::number(QDate::currentDate().year()) +
                    QLatin1Char(' ') + settings_.publisherName);
}

void TFormMain::abandonSetUp(const std::exception& error) {
    // The serial port goes with any failure of the set-up, the version file's included; the
    // log says so, for a scanner that stops reading with no other sign.
    const SerialScanner* port = scannerSelection_->ComPort();
    const bool portWasOpen = port != nullptr && port->Connected();
    releaseComPort();
    ExceptionLog::logWithClass(
        error, portWasOpen ? QStringLiteral("le lecteur série %1 est libéré : il ne lit plus "
                                            "aucun ticket jusqu'au prochain démarrage")
                                 .arg(scannerSelection_->CurrentCOMPort())
                           : QString());
}

TMsgReceiver* TFormMain::MsgReceiver() {
    if (FMsgReceiver == nullptr)
        // Every key of a captured scanner brings the window back; in the steady case of a scan,
        // already in front, that must cost nothing.
        FMsgReceiver = new TMsgReceiver(
            FResponseQueue, Interceptor(),
            [this] {
                if (!isInFront(this))
                    TrayIcon1DblClick();
            },
            this);
    return FMsgReceiver;
}

void TFormMain::WriteVersionFile() {
    const QString path = ApplicationFolders(settings_.sharedDocumentsFolder).versionFile();
    try {
        writeVersionFile(path, GetFileVersion());
    } catch (const VersionFileError& error) {
        // The updater needs the file; when the log cannot be written either, this is where
        // the installer learns why.
        reportToSystemLog(QStringLiteral("tampileur"),
                          QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error.what()), path));
        throw;
    }
}

TftRawInputInterceptor* TFormMain::Interceptor() const {
    return scannerSelection_ != nullptr ? scannerSelection_->Interceptor() : nullptr;
}

bool TFormMain::IsDeviceIntercepted() const {
    return scannerSelection_ != nullptr && scannerSelection_->IsDeviceIntercepted();
}

void TFormMain::releaseComPort() {
    scannerSelection_->releaseComPort();
}

bool TFormMain::isIconic() const {
    // A window sent to the notification area is hidden rather than minimised by the window
    // system; for a scanner's restore it is minimised all the same.
    return isMinimized() || isHidden();
}

void TFormMain::hideTrayIcon() {
    TrayIcon1->hide();
}

bool TFormMain::forceForegroundWindow() {
    return ::ForceForegroundWindow(this);
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The caption-bar button carries the program's name; the caption itself stays empty. At
    // every show, so that a window the window system made anew gets it too.
    clearWindowCaption(this);
    // Coming back from the notification area shows the window again; the set-up runs once.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFormMain::FormShow() {
    setWindowState(Qt::WindowNoState);
    services_.createClient();
    setQuotaText(QString::number(services_.SqlGetQuota()));
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // The window manager's close (the close button, Alt+F4, the window menu) only minimises;
    // a close asked for by the program itself, as when the session ends, ends the program.
    if (event->spontaneous()) {
        event->ignore();
        ApplicationEvents1Minimize();
        return;
    }
    FormClose();
    event->accept();
    QCoreApplication::exit(0);
}

void TFormMain::FormClose() {
    releaseComPort();
}

void TFormMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        ApplicationEvents1Minimize();
}

void TFormMain::ApplicationEvents1Minimize() {
    // Without a notification area there would be no way back from it: then the window only
    // minimises.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!isMinimized())
            showMinimized();
        return;
    }
    TrayIcon1->show();
    // Hidden once the minimise that brought us here is over.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TFormMain::TrayIcon1DblClick() {
    TrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
}

void TFormMain::contextMenuEvent(QContextMenuEvent* event) {
    JvPopupMenu1->popup(event->globalPos());
}
