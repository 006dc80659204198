#pragma once

#include "InfoForm.h"
#include "InstallationSettings.h"
#include "uWebUpdate.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The updater's window. It reads the installed version at creation, checks once for a newer
// version on the first tick of Timer1 and follows the engine's events: tells the running
// validators to end as soon as a newer version is known, downloads the update next to the
// program, starts the installer script update.sh from the program's folder and closes itself.
// It offers no way to close it; only the program closes it, 2000 ms after the check or the
// installer's start, or once an error box was dismissed.
class Tform_MainWindow : public QWidget {
    Q_OBJECT

public:
    // `programFolder` holds the updater's executable and update.sh, and receives the download.
    Tform_MainWindow(const UpdaterSettings& settings, const QString& programFolder,
                     QWidget* parent = nullptr);

    QLabel* LabelMessage;
    QProgressBar* ProgressBar;
    TWebUpdate WebUpdate;
    QTimer Timer1;
    QTimer TimerClose;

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
    void closeWindow();

    // The bar's style: a marquee, or the progress of the download.
    bool FMarquee = true;
    QString FProgramFolder;
    TInfoForm FInfoForm;
    // Set once the program itself closes the window; the user cannot.
    bool FClosing = false;
};
