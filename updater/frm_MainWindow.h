#pragma once

#include "common/InstallationSettings.h"
#include "updater/InfoForm.h"
#include "updater/engine/uWebUpdate.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;

// The updater's window. It reads the installed version at creation, checks once for a newer
// version on the first tick of Timer1 and follows the engine's events: downloads the update
// into the download folder (the program's unless UpdateDownloadFolder names another), checked
// against UpdatePublicKey when the installation names one, then tells the running validators
// to end and starts the installer script of the program's folder (ProgramFiles::updateScript())
// with the file's full path, and closes itself; a script that cannot be started brings the
// validator back at once instead. After a failed or refused download the validators go on and
// the script starts without an argument. The update credential goes to the hosts of the
// information page and its fallback only. The window offers no way to close it; only the
// program closes it, 2000 ms after the check or the installer's start, or once an error box was
// dismissed.
class Tform_MainWindow : public QWidget {
    Q_OBJECT

public:
    // `programFolder` holds the updater's executable, the validator's and the script. Throws
    // SettingsError when UpdatePublicKey is not a minisign public key.
    Tform_MainWindow(const UpdaterSettings& settings, const QString& programFolder,
                     QWidget* parent = nullptr);

    QLabel* LabelMessage;
    QProgressBar* ProgressBar;
    TWebUpdate WebUpdate;
    QTimer Timer1;     // starts the check, 1000 ms after the window is made
    QTimer TimerClose; // closes the window 2000 ms after the check or the installer's start

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();
    void TimerCloseTimer();
    void WebUpdateBeforeShowInfo(bool& ShowInfo, bool& CheckForUpdate);
    void WebUpdateUpdateAvailable(const QString& ActualVersion, const QString& NewVersion,
                                  bool& CanUpdate);
    void WebUpdateNoUpdateFound();
    void WebUpdateClientFileExists(QString& FileName, bool& Overwrite);
    void WebUpdateBeforeDownload(const QString& FileName);
    void WebUpdateDownload(int Total, int Downloaded);
    void WebUpdateAfterDownload(const QString& FileName);
    void WebUpdateDownloadError();

    void setMessage(const QString& text);
    void setMarquee(bool marquee);
    void showDownloadPosition();
    void closeWindow();

    // The bar's style: a marquee, or the progress of the download.
    bool marquee_ = true;
    // The download's last position (bytes announced and read), not shown yet.
    struct DownloadPosition {
        int total;
        int downloaded;
    };
    std::optional<DownloadPosition> downloadPosition_;
    QString programFolder_;
    InfoForm infoForm_;
    // Set once the program itself closes the window; the user cannot.
    bool closing_ = false;
};
