#include "updater/frm_MainWindow.h"

#include "common/ApplicationFolders.h"
#include "common/VersionFile.h"
#include "platform/ProgramFiles.h"
#include "platform/SystemLog.h"
#include "platform/UpdateReadySignal.h"
#include "updater/signature/SignatureError.h"
#include "validation/GuardedApplication.h"
#include "validation/uUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <algorithm>

namespace {

// The window's text colour, 4276545 as the platform writes colours (blue in the high byte).
constexpr int kTextColour = 4276545;

QColor fromTColor(int colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// "Gotham" 13 pixels high; Lato, embedded in the program, stands in for it.
QFont windowFont() {
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Lato-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font(family);
    font.setPixelSize(13);
    return font;
}

// The key update files must be signed with, when the installation names one.
std::optional<MinisignPublicKey> trustedKey(const UpdaterSettings& settings) {
    if (settings.updatePublicKey.isEmpty())
        return std::nullopt;
    try {
        return MinisignPublicKey::parse(settings.updatePublicKey);
    } catch (const SignatureError& error) {
        throw SettingsError(QStringLiteral("Le réglage « UpdatePublicKey » ne peut pas être "
                                           "utilisé. %1")
                                .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace

Tform_MainWindow::Tform_MainWindow(const UpdaterSettings& settings, const QString& programFolder,
                                   QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , LabelMessage(new QLabel(QStringLiteral("Vérification des mises à jour..."), this))
    , ProgressBar(new QProgressBar(this))
    , programFolder_(programFolder)
    , infoForm_(this) {
    setWindowTitle(QStringLiteral("Tampileur - Mise à jour"));
    setFixedSize(359, 103);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, fromTColor(kTextColour));
    setPalette(colours);
    setFont(windowFont());
    LabelMessage->move(16, 29);
    LabelMessage->adjustSize();
    ProgressBar->setGeometry(19, 56, 321, 4);
    ProgressBar->setTextVisible(false);

    // The engine as designed, in force until the settings below replace part of it: the
    // fallback address, with a version any published one is compared with as text.
    WebUpdate.ProductInfo.setURL(settings.updateFallbackInfoUrl);
    WebUpdate.ProductInfo.Version = QStringLiteral("0.9");
    WebUpdate.ProductInfo.VersionFormat = TVersionFormat::vfString;
    WebUpdate.HTTPPort = 443;
    WebUpdate.updateCredential = {settings.updateUserName, settings.updatePassword};
    WebUpdate.credentialAddresses = {settings.updateInfoUrl, settings.updateFallbackInfoUrl};
    WebUpdate.updatePublicKey = trustedKey(settings);
    WebUpdate.updateCaFile = settings.updateCaFile;
    WebUpdate.infoWindow = &infoForm_;
    WebUpdate.processMessages = [this] {
        showDownloadPosition();
        QCoreApplication::processEvents();
    };
    WebUpdate.OnBeforeShowInfo = [this](bool& ShowInfo, bool& CheckForUpdate) {
        WebUpdateBeforeShowInfo(ShowInfo, CheckForUpdate);
    };
    WebUpdate.OnUpdateAvailable = [this](const QString& ActualVersion, const QString& NewVersion,
                                         bool& CanUpdate) {
        WebUpdateUpdateAvailable(ActualVersion, NewVersion, CanUpdate);
    };
    WebUpdate.OnNoUpdateFound = [this] {
        WebUpdateNoUpdateFound();
    };
    WebUpdate.OnClientFileExists = [this](QString& FileName, bool& Overwrite) {
        WebUpdateClientFileExists(FileName, Overwrite);
    };
    WebUpdate.OnBeforeDownload = [this](const QString& FileName) {
        WebUpdateBeforeDownload(FileName);
    };
    WebUpdate.OnDownload = [this](int Total, int Downloaded) {
        WebUpdateDownload(Total, Downloaded);
    };
    WebUpdate.OnAfterDownload = [this](const QString& FileName) {
        WebUpdateAfterDownload(FileName);
    };
    WebUpdate.OnDownloadError = [this] {
        WebUpdateDownloadError();
    };

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &Tform_MainWindow::Timer1Timer);
    Timer1.start();
    TimerClose.setInterval(2000);
    connect(&TimerClose, &QTimer::timeout, this, &Tform_MainWindow::TimerCloseTimer);

    TimerClose.stop();
    setMarquee(true);
    const QString versionFile = ApplicationFolders(settings.sharedDocumentsFolder).versionFile();
    try {
        const QString installed = readInstalledVersion(versionFile);
        WebUpdate.HTTPPort = 443;
        WebUpdate.ProductInfo.setURL(settings.updateInfoUrl);
        WebUpdate.ProductInfo.VersionFormat = TVersionFormat::vfStandard;
        WebUpdate.ProductInfo.Version = installed;
        WebUpdate.TargetFolder = QDir::cleanPath(settings.updateDownloadFolder.isEmpty()
                                                     ? programFolder
                                                     : settings.updateDownloadFolder);
    } catch (const VersionFileError& error) {
        // Start-up stops here; the check still runs on the first tick, as designed. The box
        // comes once the window is on screen.
        const QString message = QString::fromUtf8(error.what());
        // The box names no file; the installer finds which one in the system's log.
        reportToSystemLog(QStringLiteral("updater"),
                          QStringLiteral("Le fichier de version %1 ne peut pas être lu : %2.")
                              .arg(versionFile, message));
        QMetaObject::invokeMethod(
            this, [message] { GuardedApplication::handleException(VersionFileError(message)); },
            Qt::QueuedConnection);
    }
}

void Tform_MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void Tform_MainWindow::Timer1Timer() {
    // A tick during the check (the engine lets events run between reads) finds it busy.
    WebUpdate.CheckForAnUpdate();
    Timer1.stop();
}

void Tform_MainWindow::TimerCloseTimer() {
    closeWindow();
}

void Tform_MainWindow::WebUpdateBeforeShowInfo(bool& ShowInfo, bool&) {
    ShowInfo = false;
}

void Tform_MainWindow::WebUpdateUpdateAvailable(const QString&, const QString&, bool& CanUpdate) {
    CanUpdate = true;
}

void Tform_MainWindow::WebUpdateNoUpdateFound() {
    setMessage(QStringLiteral("Aucune mise à jour disponible."));
    TimerClose.start();
}

void Tform_MainWindow::WebUpdateClientFileExists(QString&, bool& Overwrite) {
    setMessage(QStringLiteral("Remplacement des fichiers..."));
    Overwrite = true;
}

void Tform_MainWindow::WebUpdateBeforeDownload(const QString&) {
    setMarquee(false);
    setMessage(QStringLiteral("Téléchargement de la mise à jour..."));
}

void Tform_MainWindow::WebUpdateDownload(int Total, int Downloaded) {
    // The information page's reads come while the marquee runs, and leave it running.
    if (marquee_)
        return;
    // Shown at the application's next turn: the bar paints at once on every change, and reads
    // come far more often than a screen shows them.
    downloadPosition_ = DownloadPosition{Total, Downloaded};
}

void Tform_MainWindow::showDownloadPosition() {
    if (!downloadPosition_)
        return;
    // A maximum of 0 would turn the bar into a marquee.
    ProgressBar->setMaximum(std::max(downloadPosition_->total, 1));
    ProgressBar->setValue(downloadPosition_->downloaded);
    downloadPosition_.reset();
}

void Tform_MainWindow::WebUpdateAfterDownload(const QString& FileName) {
    setMarquee(true);
    setMessage(QStringLiteral("Exécution de la mise à jour..."));
    // The validators end only for a file that is there to install: after a failed or refused
    // download they go on, and the installer script gets no file.
    QStringList arguments;
    if (WebUpdate.fileDownloaded()) {
        broadcastUpdateReady();
        arguments.append(QFileInfo(FileName).absoluteFilePath());
    }
    // From the program's own folder: a script found through the current folder could be
    // anyone's.
    const QDir programs(programFolder_);
    const QString script = programs.filePath(ProgramFiles::updateScript());
    if (!QProcess::startDetached(script, arguments) && WebUpdate.fileDownloaded()) {
        // The validators ended for an installation that cannot start: nothing would bring
        // them back, so the one of this desktop comes back now. The update stays downloaded.
        reportToSystemLog(QStringLiteral("updater"),
                          QStringLiteral("%1 ne peut pas être lancé : le Tampileur est relancé "
                                         "sans la mise à jour.")
                              .arg(QDir::toNativeSeparators(script)));
        QProcess::startDetached(programs.filePath(ProgramFiles::validator()), {});
    }
    TimerClose.start();
}

void Tform_MainWindow::WebUpdateDownloadError() {
    // A second report of the same failure comes while the window is already closing.
    if (closing_)
        return;
    TUtils::MessageDlg(QStringLiteral("Impossible de télécharger la mise à jour."), mtError,
                       TMsgDlgButtons{mbOK}, {}, QStringLiteral("Erreur"));
    closeWindow();
}

void Tform_MainWindow::setMessage(const QString& text) {
    LabelMessage->setText(text);
    LabelMessage->adjustSize();
    // Painted at once: the engine may block on the network before events run again.
    LabelMessage->repaint();
}

void Tform_MainWindow::setMarquee(bool marquee) {
    marquee_ = marquee;
    if (marquee)
        ProgressBar->setRange(0, 0);
    else
        ProgressBar->setRange(0, 100);
}

void Tform_MainWindow::closeWindow() {
    closing_ = true;
    close();
}
