#pragma once

#include "platform/devices/HeldKeys.h"
#include "platform/devices/KeyEvent.h"
#include "platform/devices/KeyboardDevice.h"
#include "platform/win32/HiddenWindow.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Which keyboard a raw keyboard record comes from, and the keyboards present: the system's
// device handles; tests, which have one virtual keyboard under Wine, tell keyboards apart by the
// extra information their keys were sent with.
class RawInputDevices {
public:
    virtual ~RawInputDevices() = default;
    // Throws DeviceListError when the keyboards cannot be listed.
    virtual std::vector<KeyboardDevice> list() = 0;
    virtual quintptr keyboardOf(const RAWINPUT& record) = 0;

    // The system's: GetRawInputDeviceList, RIDI_DEVICENAME, the record's device handle.
    static std::shared_ptr<RawInputDevices> system();
    // The keyboard handle of a device the system names, when it is a keyboard.
    static std::optional<KeyboardDevice> describe(HANDLE device);
};

// The process's raw keyboard input: one hidden window registered for every keyboard's keys,
// also while another program has the focus (RIDEV_INPUTSINK), and for their arrivals and
// departures (RIDEV_DEVNOTIFY); Windows allows one such window per process. It hands each key of
// a keyboard being read to its sink, on the main thread, and keeps the keyboard messages those
// keys make from the program's own windows (the interceptor's SkipLegacy): a native event
// filter drops a key message that follows a read keyboard's record of the same key.
class RawInputReceiver : public QAbstractNativeEventFilter,
                         public std::enable_shared_from_this<RawInputReceiver> {
public:
    using KeyboardHandler = std::function<void(const KeyboardDevice&)>;

    // The process's receiver, made on first use on the main thread with `devices`; while it
    // lives, later calls get it with the devices it was made with.
    static std::shared_ptr<RawInputReceiver> instance(std::shared_ptr<RawInputDevices> devices);

    explicit RawInputReceiver(std::shared_ptr<RawInputDevices> devices);
    ~RawInputReceiver() override;
    RawInputReceiver(const RawInputReceiver&) = delete;
    RawInputReceiver& operator=(const RawInputReceiver&) = delete;

    // False when Windows refused the registration; nothing then arrives.
    bool isRegistered() const { return registered_; }
    RawInputDevices& devices() { return *devices_; }

    // Hands the keys of `keyboard` to `sink` while the returned object lives; it keeps the
    // receiver alive.
    std::unique_ptr<QObject> read(quintptr keyboard, KeySink sink);
    // Reports keyboards plugged in or out after this call while the returned object lives.
    std::unique_ptr<QObject> watch(KeyboardHandler arrived, KeyboardHandler unplugged);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Reader {
        KeySink sink;
        HeldKeys held;
    };
    struct Watcher {
        KeyboardHandler arrived;
        KeyboardHandler unplugged;
    };
    // A key of a keyboard being read, whose keyboard message is still to come.
    struct ReadKey {
        quint16 code;
        bool released;
        DWORD time;
    };

    std::optional<LRESULT> handle(UINT message, WPARAM wParam, LPARAM lParam);
    void keyboardInput(HRAWINPUT input);
    void deviceChange(WPARAM change, HANDLE device);
    bool isReadKeyMessage(const MSG& message);

    std::shared_ptr<RawInputDevices> devices_;
    HiddenWindow window_;
    bool registered_ = false;
    std::map<quintptr, Reader> readers_;
    std::map<int, Watcher> watchers_;
    int nextWatcher_ = 0;
    // The keyboards present, to tell arrivals from the notices of those already there.
    std::map<quintptr, KeyboardDevice> present_;
    std::deque<ReadKey> readKeys_;
};
