#pragma once

#include "capture/BarcodeEvents.h"
#include "capture/rules/BarcodeAssembly.h"
#include "platform/devices/KeyEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class KeyboardBackend;
class ILogWriter;
class KeyTranslator;
struct KeyboardDevice;

// The keyboard list cannot be read.
class ENotSupportedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One keyboard present, with what its raw-input name and its USB device tell of it.
struct TRawInputKeyBoard {
    QString Name; // the raw-input name without its interface class (NormalizeDeviceName)
    QString SerialNum;
    quint16 VendorID = 0;
    quint16 ProductID = 0;
    quint8 MultipleInterfaceID = 0; // left 0
    quint16 Revision = 0;           // read only for composite devices' names
    bool IsComposite = false;
    QString VendorName;  // the USB manufacturer string
    QString ProductName; // the USB product string, or the input device's description when
                         // IsComposite
    quintptr DeviceHandle = 0;
    QString node; // the event node its keys are read from
};

// A captured keyboard: its name and handle as they were at capture time.
struct CapturedKeyboard {
    QString Name;
    quintptr DeviceHandle = 0;
    QString node;
};

// Tells the keystrokes of keyboard-style scanners apart from those of the other keyboards and
// assembles them into barcodes.
//
// A captured keyboard is read directly from its device, on a reading thread of its own, and kept
// from every window, so its keystrokes never reach one. Each key event is posted to the
// application object as a WM_INPUT event (RawInputEvent); the application's event filter hands
// it to AppMsgHandler on the main thread, which translates the key in that keyboard's own state
// and assembles the barcode. A barcode is posted with postBarcode when the key-up that follows a
// carriage return arrives. The consumer calls ClearBarCode after each barcode. When the kernel
// dropped key events of a captured keyboard, the scan under way is dropped and that keyboard's
// state is taken afresh from the device, in order with its key events.
//
// Everything but the reading runs on the main thread; the interceptor is owned by its owner (the
// main window).
class TftRawInputInterceptor : public QObject {
    Q_OBJECT

public:
    // Lists the keyboards (RegisterToIntercept with the application object) and clears the
    // buffers. `backend` is the system's keyboards unless given; `log` is the program's log
    // unless given. Throws ENotSupportedException when the keyboards cannot be listed.
    explicit TftRawInputInterceptor(QObject* owner,
                                    std::shared_ptr<KeyboardBackend> backend = nullptr,
                                    ILogWriter* log = nullptr);
    ~TftRawInputInterceptor() override;

    // Sends the key events of captured keyboards to `ApplicationWindow` from now on and reads
    // the keyboard list; true (Status "SuccessFully Registered").
    bool RegisterToIntercept(QObject* ApplicationWindow);
    // The next read of KeyBoards reads the keyboard list afresh.
    void RefreshKeyboards();
    const std::vector<TRawInputKeyBoard>& KeyBoards();
    // Captures the first keyboard whose name contains DeviceName, compared with case; an
    // entry captured under a name containing it before is dropped first. With AutoReConnect,
    // a keyboard of exactly that name is captured again when it is plugged in.
    void CaptureInputFromDevice(const QString& DeviceName, bool AutoReConnect);
    // Drops the captured entry of that name, ignoring case.
    void StopCapturingDevice(const QString& DeviceName);
    // Follow / stop following keyboard arrivals and departures.
    void Start();
    void Stop();

    // Handles one key event of a keyboard; true when it came from a captured keyboard (it is
    // then consumed).
    bool AppMsg_WMINPUT(const RawKeyboardInput& MsgIn);
    // The application event filter's rule: WM_INPUT events go to AppMsg_WMINPUT; the program's
    // own key events pass (a captured keyboard's keystrokes never become such events). True
    // when the event is handled and must not be delivered further.
    bool AppMsgHandler(QEvent* event);
    // Empties the barcode buffers; the assembly index is left as it is.
    void ClearBarCode();

    // Arrival and departure of a keyboard.
    void HidArrival(const KeyboardDevice& HidDev);
    void HidUnplug(const KeyboardDevice& HidDev);

    const QStringList& Errors() const { return FErrors; }
    bool SkipLegacy() const { return FSkipLegacy; }
    const QString& Status() const { return FStatus; }
    QObject* TargetWindowHandle() const { return FTargetWindowHandle; }
    void setTargetWindowHandle(QObject* window) { FTargetWindowHandle = window; }
    const std::vector<CapturedKeyboard>& CapturedKeyboards() const { return FDevicesOfInterest; }
    bool RecaptureOnConnect() const { return FReCaptureOnConnect; }
    void setRecaptureOnConnect(bool recapture) { FReCaptureOnConnect = recapture; }
    // Raised after a keyboard arrived or was unplugged.
    std::function<void(TftRawInputInterceptor*)> OnKeyboardChange;
    // The last barcode posted.
    const QString& barCode2() const { return FBarCode2; }
    int barCodeIndex() const { return FBarCode.index(); }

private:
    struct KeyboardInput;

    void EnumerateKeyboards();
    bool IsDeviceOfInterest(quintptr hDevice) const;
    // The captured entry of that name, ignoring case.
    std::vector<CapturedKeyboard>::iterator capturedNamed(const QString& DeviceName);
    void DoKeyboardChange();
    // Opens the captured keyboards not read yet and closes those no longer captured.
    void readCapturedKeyboards();
    // Hands a key event of a captured keyboard to the application's event filter; called on the
    // keyboard's reading thread.
    static void postKeyEvent(QObject* target, quintptr handle, const KeyEvent& event);
    // The kernel dropped key events of that keyboard; `held` is what it holds down now.
    void keyEventsLost(quintptr handle, const HeldKeys& held);
    void addError(const QString& error);

    std::shared_ptr<KeyboardBackend> FHidCtl;
    ILogWriter& log_;
    std::unique_ptr<QObject> hotplug_;
    QStringList FErrors;
    bool FSkipLegacy = false;
    QString FStatus;
    QObject* FTargetWindowHandle = nullptr;
    QObject* applicationWindow_ = nullptr;
    std::vector<CapturedKeyboard> FDevicesOfInterest;
    int FRawInputKeyBoardCount = 0;
    std::vector<TRawInputKeyBoard> FRawInputKeyBoards;
    BarcodeAssembly FBarCode;
    QString FBarCode2;
    QString FDeviceToAutoReCapture;
    bool FReCaptureOnConnect = false;
    // The reader and keyboard state of each captured device, by handle.
    std::map<quintptr, std::unique_ptr<KeyboardInput>> inputs_;
};
