#pragma once

#include "capture/ScannerHost.h"
#include "common/InstallationSettings.h"
#include "net/CurlTransfer.h"
#include "validation/workflow/ValidationServices.h"
#include "validation/workflow/ValidationTask.h"

#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <exception>

class QGroupBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class TAppButton;
class TDBMain;
class TFormAboutBox;
class TFormHelp;
class TGradient;
class TMsgReceiver;
class TOmniMessageQueue;
class ProgressDialog;
class ScannerSelection;
class TftRawInputInterceptor;
struct TOmniMessage;
struct OutcomeLook;

// The validator's main window: the outcome of the last validation over a coloured panel, the
// remaining quota and the button that refreshes it, and the popup menu. Its creation sets up the
// barcode hand-off, the scanner and the version file. Closing it by the window manager hides it
// in the notification area; only "&Quitter", the updater's signal and the end of the session end
// the program.
//
// Validations run one at a time on a background task: the window shows the progress dialog,
// the task checks the format, asks the service and stores the new quota, its display reaches
// the window through the event loop, then the completion step closes the dialog and lets the
// next barcode in. The quota refresh and the connection test wait for their server off the
// main thread too, the window taking no input meanwhile (ModalWait), so that the program can
// end at any time. Destroying the window first abandons the requests under way and waits for
// their tasks, so no task outlives the window, the client or the store.
class TFormMain : public QWidget, private ScannerHost {
    Q_OBJECT

public:
    // `store` must outlive the window.
    TFormMain(const ValidatorSettings& settings, TDBMain& store, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The application's event filter, made on first use.
    TMsgReceiver* MsgReceiver();
    // The keyboard-style scanner interceptor; null when a serial scanner was found.
    TftRawInputInterceptor* Interceptor() const;
    // A serial scanner's port was found at creation.
    bool IsDeviceIntercepted() const;
    // The popup menu, shared by the window, the tray icon and the caption-bar button.
    QMenu* popupMenu() const { return JvPopupMenu1; }
    // The caption-bar button attached at start-up; the window owns it.
    TAppButton* AppButton() const { return FAppButton; }
    void setAppButton(TAppButton* button) { FAppButton = button; }

    // Starts the validation of a barcode; a validation is running from here until its
    // completion step.
    void Validate(const QString& ATicket);
    bool isValidating() const { return FIsValidating; }
    // The quota refresh of the button "Mettre à jour".
    void GetQuotas();
    // The barcode queue's handler: a barcode is validated unless a validation runs.
    void HandleThreadMessage(TOmniMessageQueue& sender, const TOmniMessage& msg);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void FormCreate();
    void FormShow();
    void FormClose();
    void releaseComPort();
    // Logs a failure of the scanner and version file set-up and releases the serial port.
    void abandonSetUp(const std::exception& error);
    bool isIconic() const override;
    void hideTrayIcon() override;
    bool forceForegroundWindow() override;
    void ApplicationEvents1Minimize();
    void TrayIcon1DblClick();
    void WriteVersionFile();

    bool startValidationTask(const QString& ticket);
    void showOutcome(const ValidationResult& result);
    void completeValidation(std::exception_ptr failure);
    void refreshQuota();
    void btnGetQuotasClick();
    void TimerGradientStopTimer();
    void applyLook(const OutcomeLook& look);
    void setQuotaText(const QString& text);

    void pmHelpClick();
    void pmAboutClick();
    void pmCheckForUpdateClick();
    void ppMenuTestConnectInternetClick();
    void pmQuitClick();

    const ValidatorSettings settings_;
    ValidationServices services_;
    // Ends the connection test's request when the program ends.
    TransferCancellation connectionTestCancellation_;
    // The validation tasks, the quota refresh's tasks and the connection test's request.
    QThreadPool tasks_;

    QPointer<TFormAboutBox> FFormAboutBox;
    TAppButton* FAppButton = nullptr;
    QPointer<TFormHelp> formHelp_;
    TOmniMessageQueue* FResponseQueue = nullptr;
    // The scanner chosen at creation: the serial port or the raw-input interceptor.
    ScannerSelection* scannerSelection_ = nullptr;
    TMsgReceiver* FMsgReceiver = nullptr;
    bool FIsValidating = false;
    bool shown_ = false;

    // The controls keep the names the window's design gives them.
    TGradient* Gradient1 = nullptr; // the gradient behind the outcome, coloured by it
    QLabel* Image1 = nullptr;       // the logo at the top
    QLabel* LabelInfoMessage = nullptr;
    QLabel* Label1 = nullptr;       // the footer: the year and the publisher
    QGroupBox* GroupBox1 = nullptr; // the quota's box: its icon, the quota and the button
    QLabel* Image2 = nullptr;       // the small quota icon
    QLabel* LabelQuotas = nullptr;
    QToolButton* btnGetQuotas = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr; // the notification-area icon
    QTimer* TimerGradientStop = nullptr;
    ProgressDialog* JvProgressDialogValidate = nullptr;
    QMenu* JvPopupMenu1 = nullptr; // the popup menu of the window, its tray icon and its button
};
