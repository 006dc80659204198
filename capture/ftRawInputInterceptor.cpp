#include "capture/ftRawInputInterceptor.h"

#include "capture/rules/RawInputNames.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"
#include "platform/devices/KeyboardBackend.h"

#include <QCoreApplication>
#include <algorithm>

struct TftRawInputInterceptor::KeyboardInput {
    QString name;
    std::unique_ptr<QObject> reader;
    // Null when no keymap could be had: the keyboard's keys then give no characters.
    std::unique_ptr<KeyTranslator> keys;
};

namespace {

const QString kRegistered = QStringLiteral("SuccessFully Registered");

TRawInputKeyBoard describe(const KeyboardDevice& device) {
    TRawInputKeyBoard keyboard;
    keyboard.Name = NormalizeDeviceName(device.rawInputName);
    keyboard.SerialNum = SerialNum(keyboard.Name);
    keyboard.DeviceHandle = device.handle;
    keyboard.VendorID = VendorID(keyboard.Name);
    keyboard.ProductID = ProductID(keyboard.Name);
    keyboard.IsComposite = IsComposite(keyboard.Name);
    if (keyboard.IsComposite)
        keyboard.Revision = Revision(keyboard.Name);
    keyboard.VendorName = device.manufacturer;
    keyboard.ProductName = keyboard.IsComposite ? device.description : device.product;
    keyboard.node = device.node;
    return keyboard;
}

quint16 flagsOf(const KeyEvent& event) {
    quint16 flags =
        event.value == 0 ? RawKeyboardInput::RI_KEY_BREAK : RawKeyboardInput::RI_KEY_MAKE;
    switch (keyPrefix(event.code)) {
    case KeyPrefix::E0:
        flags |= RawKeyboardInput::RI_KEY_E0;
        break;
    case KeyPrefix::E1:
        flags |= RawKeyboardInput::RI_KEY_E1;
        break;
    case KeyPrefix::None:
        break;
    }
    return flags;
}

} // namespace

TftRawInputInterceptor::TftRawInputInterceptor(QObject* owner,
                                               std::shared_ptr<KeyboardBackend> backend,
                                               ILogWriter* log)
    : QObject(owner)
    , FHidCtl(backend ? std::move(backend) : KeyboardBackend::system())
    , log_(log != nullptr ? *log : Log()) {
    RegisterToIntercept(QCoreApplication::instance());
    ClearBarCode();
}

TftRawInputInterceptor::~TftRawInputInterceptor() {
    // The readers first: none may hand anything over to a part already gone.
    inputs_.clear();
}

bool TftRawInputInterceptor::RegisterToIntercept(QObject* ApplicationWindow) {
    applicationWindow_ = ApplicationWindow;
    FStatus = kRegistered;
    EnumerateKeyboards();
    return true;
}

void TftRawInputInterceptor::RefreshKeyboards() {
    FRawInputKeyBoardCount = 0;
}

const std::vector<TRawInputKeyBoard>& TftRawInputInterceptor::KeyBoards() {
    if (FRawInputKeyBoardCount == 0)
        EnumerateKeyboards();
    return FRawInputKeyBoards;
}

void TftRawInputInterceptor::EnumerateKeyboards() {
    std::vector<KeyboardDevice> devices;
    try {
        devices = FHidCtl->listKeyboards();
    } catch (const DeviceListError& error) {
        throw ENotSupportedException(error.what());
    }
    // No keyboard at all leaves the list as it was.
    if (devices.empty())
        return;
    std::vector<TRawInputKeyBoard> keyboards;
    keyboards.reserve(devices.size());
    for (const KeyboardDevice& device : devices)
        keyboards.push_back(describe(device));
    FRawInputKeyBoards = std::move(keyboards);
    FRawInputKeyBoardCount = static_cast<int>(FRawInputKeyBoards.size());
}

void TftRawInputInterceptor::CaptureInputFromDevice(const QString& DeviceName, bool AutoReConnect) {
    FReCaptureOnConnect = AutoReConnect;
    FDeviceToAutoReCapture = AutoReConnect ? DeviceName : QString();

    QStringList capturedNames;
    for (const CapturedKeyboard& captured : FDevicesOfInterest)
        capturedNames.append(captured.Name);
    const int i = FindMatchStr(capturedNames, DeviceName);
    if (i != -1)
        FDevicesOfInterest.erase(FDevicesOfInterest.begin() + i);

    QStringList keyboardNames;
    for (const TRawInputKeyBoard& keyboard : FRawInputKeyBoards)
        keyboardNames.append(keyboard.Name);
    const int j = FindMatchStr(keyboardNames, DeviceName);
    if (j != -1) {
        const TRawInputKeyBoard& keyboard = FRawInputKeyBoards.at(j);
        FDevicesOfInterest.push_back({keyboard.Name, keyboard.DeviceHandle, keyboard.node});
    }
    readCapturedKeyboards();
}

std::vector<CapturedKeyboard>::iterator
TftRawInputInterceptor::capturedNamed(const QString& DeviceName) {
    return std::find_if(FDevicesOfInterest.begin(), FDevicesOfInterest.end(),
                        [&](const CapturedKeyboard& entry) {
                            return entry.Name.compare(DeviceName, Qt::CaseInsensitive) == 0;
                        });
}

void TftRawInputInterceptor::StopCapturingDevice(const QString& DeviceName) {
    const auto captured = capturedNamed(DeviceName);
    if (captured == FDevicesOfInterest.end())
        return;
    FDevicesOfInterest.erase(captured);
    readCapturedKeyboards();
}

void TftRawInputInterceptor::readCapturedKeyboards() {
    for (auto input = inputs_.begin(); input != inputs_.end();) {
        if (IsDeviceOfInterest(input->first))
            ++input;
        else
            input = inputs_.erase(input);
    }
    for (const CapturedKeyboard& captured : FDevicesOfInterest) {
        if (inputs_.count(captured.DeviceHandle) != 0)
            continue;
        auto input = std::make_unique<KeyboardInput>();
        input->name = captured.Name;
        KeyboardDevice device;
        device.rawInputName = captured.Name;
        device.handle = captured.DeviceHandle;
        device.node = captured.node;
        QStringList problems;
        const quintptr handle = captured.DeviceHandle;
        // Called on the reader's thread; both go through the main thread's event queue, in order.
        KeySink sink;
        sink.key = [target = applicationWindow_, handle](const KeyEvent& event) {
            postKeyEvent(target, handle, event);
        };
        sink.eventsLost = [this, handle](const HeldKeys& held) {
            QMetaObject::invokeMethod(
                this, [this, handle, held] { keyEventsLost(handle, held); }, Qt::QueuedConnection);
        };
        input->reader = FHidCtl->readKeyboard(device, std::move(sink), problems);
        for (const QString& problem : problems)
            addError(problem);
        input->keys = FHidCtl->newTranslator();
        if (!input->keys)
            addError(
                QStringLiteral("No keymap for %1: its keys give no characters").arg(captured.Name));
        inputs_.emplace(handle, std::move(input));
    }
}

void TftRawInputInterceptor::postKeyEvent(QObject* target, quintptr handle, const KeyEvent& event) {
    RawKeyboardInput input;
    input.hDevice = handle;
    input.MakeCode = event.code;
    input.Flags = flagsOf(event);
    input.repeat = event.value == 2;
    QCoreApplication::postEvent(target, new RawInputEvent(input));
}

void TftRawInputInterceptor::keyEventsLost(quintptr handle, const HeldKeys& held) {
    const auto input = inputs_.find(handle);
    if (input == inputs_.end())
        return;
    // Keys of the scan under way are missing: no part of it may be delivered, nor run on into
    // the next scan.
    FBarCode.discard();
    if (input->second->keys)
        input->second->keys->resynchronise(held);
    log_.Debug(QStringLiteral("Key events of %1 were lost: the scan under way was dropped")
                   .arg(input->second->name),
               ExceptionLog::kTag);
}

void TftRawInputInterceptor::addError(const QString& error) {
    FErrors.append(error);
    log_.Debug(error, ExceptionLog::kTag);
}

bool TftRawInputInterceptor::IsDeviceOfInterest(quintptr hDevice) const {
    return std::any_of(
        FDevicesOfInterest.begin(), FDevicesOfInterest.end(),
        [hDevice](const CapturedKeyboard& captured) { return captured.DeviceHandle == hDevice; });
}

void TftRawInputInterceptor::Start() {
    if (hotplug_)
        return;
    try {
        hotplug_ =
            FHidCtl->watchKeyboards([this](const KeyboardDevice& device) { HidArrival(device); },
                                    [this](const KeyboardDevice& device) { HidUnplug(device); });
    } catch (const DeviceListError& error) {
        throw ENotSupportedException(error.what());
    }
}

void TftRawInputInterceptor::Stop() {
    hotplug_.reset();
}

bool TftRawInputInterceptor::AppMsg_WMINPUT(const RawKeyboardInput& MsgIn) {
    if (!IsDeviceOfInterest(MsgIn.hDevice)) {
        FSkipLegacy = false;
        return false;
    }
    FSkipLegacy = true;
    const bool released = (MsgIn.Flags & RawKeyboardInput::RI_KEY_BREAK) != 0;
    const bool prefixed =
        (MsgIn.Flags & (RawKeyboardInput::RI_KEY_E0 | RawKeyboardInput::RI_KEY_E1)) != 0;

    // The keyboard's own state follows every press and release of its keys; a key gives the
    // character of the state before its own press.
    char16_t character = u'\0';
    const auto input = inputs_.find(MsgIn.hDevice);
    if (input != inputs_.end() && input->second->keys) {
        KeyTranslator& keys = *input->second->keys;
        if (MsgIn.Flags == RawKeyboardInput::RI_KEY_MAKE)
            character = keys.character(MsgIn.MakeCode);
        if (!MsgIn.repeat)
            keys.update(MsgIn.MakeCode, released);
    }

    switch (FBarCode.keyEvent(released, prefixed, character)) {
    case BarcodeAssembly::Step::Terminated:
        FSkipLegacy = false;
        break;
    case BarcodeAssembly::Step::Completed:
        FBarCode2 = FBarCode.text();
        postBarcode(FBarCode2);
        break;
    case BarcodeAssembly::Step::None:
    case BarcodeAssembly::Step::Stored:
        break;
    }
    return true;
}

bool TftRawInputInterceptor::AppMsgHandler(QEvent* event) {
    if (event->type() == WM_INPUT)
        return AppMsg_WMINPUT(static_cast<RawInputEvent*>(event)->input());
    return false;
}

void TftRawInputInterceptor::ClearBarCode() {
    FBarCode.clear();
    FBarCode2.clear();
}

void TftRawInputInterceptor::HidArrival(const KeyboardDevice& HidDev) {
    try {
        EnumerateKeyboards();
        const QString n = NormalizeDeviceName(HidDev.rawInputName);
        StopCapturingDevice(n);
        if (FReCaptureOnConnect && n.compare(FDeviceToAutoReCapture, Qt::CaseInsensitive) == 0)
            CaptureInputFromDevice(n, true);
        DoKeyboardChange();
    } catch (const std::exception& error) {
        // The arrival is not handled further; the keyboards listed before stay as they were.
        log_.Debug(ExceptionLog::classMessageStack(error), ExceptionLog::kTag);
    }
}

void TftRawInputInterceptor::HidUnplug(const KeyboardDevice& HidDev) {
    const QString n = NormalizeDeviceName(HidDev.rawInputName);
    // A scanner pulled out in the middle of a scan leaves half a barcode, which must neither
    // be delivered nor run on into the next scan of another captured keyboard.
    if (capturedNamed(n) != FDevicesOfInterest.end())
        FBarCode.discard();
    StopCapturingDevice(n);
    const auto keyboard = std::find_if(FRawInputKeyBoards.begin(), FRawInputKeyBoards.end(),
                                       [&](const TRawInputKeyBoard& entry) {
                                           return entry.Name.compare(n, Qt::CaseInsensitive) == 0;
                                       });
    if (keyboard != FRawInputKeyBoards.end())
        FRawInputKeyBoards.erase(keyboard);
    FRawInputKeyBoardCount = static_cast<int>(FRawInputKeyBoards.size());
    DoKeyboardChange();
}

void TftRawInputInterceptor::DoKeyboardChange() {
    if (OnKeyboardChange)
        OnKeyboardChange(this);
}
