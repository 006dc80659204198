#include "platform/win32/devices/RawInputReceiver.h"

#include "platform/win32/devices/RawInputKeys.h"

#include <QCoreApplication>
#include <vector>

namespace {

// A key message follows its raw record within this time, or belongs to another press.
constexpr DWORD kKeyMessageDelayMs = 1000;
// Keys read while the program had not the focus leave records no key message comes for.
constexpr std::size_t kReadKeysKept = 64;

// Runs `end` when destroyed: what read() and watch() give back.
class Registration : public QObject {
public:
    explicit Registration(std::function<void()> end)
        : end_(std::move(end)) {}
    ~Registration() override { end_(); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    std::function<void()> end_;
};

QString deviceName(HANDLE device) {
    UINT length = 0;
    if (::GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &length) != 0 || length == 0)
        return {};
    std::vector<wchar_t> name(length + 1, L'\0');
    if (::GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &length) ==
        static_cast<UINT>(-1))
        return {};
    return QString::fromWCharArray(name.data());
}

class SystemRawInputDevices final : public RawInputDevices {
public:
    std::vector<KeyboardDevice> list() override {
        UINT count = 0;
        if (::GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0)
            throw DeviceListError("GetRawInputDeviceList failed");
        std::vector<RAWINPUTDEVICELIST> entries(count);
        const UINT listed =
            ::GetRawInputDeviceList(entries.data(), &count, sizeof(RAWINPUTDEVICELIST));
        if (listed == static_cast<UINT>(-1))
            throw DeviceListError("GetRawInputDeviceList failed");
        std::vector<KeyboardDevice> keyboards;
        for (UINT index = 0; index < listed; ++index) {
            if (entries[index].dwType != RIM_TYPEKEYBOARD)
                continue;
            if (const std::optional<KeyboardDevice> keyboard = describe(entries[index].hDevice))
                keyboards.push_back(*keyboard);
        }
        return keyboards;
    }

    quintptr keyboardOf(const RAWINPUT& record) override {
        return reinterpret_cast<quintptr>(record.header.hDevice);
    }
};

} // namespace

std::shared_ptr<RawInputDevices> RawInputDevices::system() {
    return std::make_shared<SystemRawInputDevices>();
}

std::optional<KeyboardDevice> RawInputDevices::describe(HANDLE device) {
    RID_DEVICE_INFO info{};
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    if (::GetRawInputDeviceInfoW(device, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1) ||
        info.dwType != RIM_TYPEKEYBOARD)
        return std::nullopt;
    KeyboardDevice keyboard;
    keyboard.rawInputName = deviceName(device);
    keyboard.handle = reinterpret_cast<quintptr>(device);
    // Raw input reads every keyboard through the one window: the name says where it is.
    keyboard.node = keyboard.rawInputName;
    return keyboard;
}

std::shared_ptr<RawInputReceiver>
RawInputReceiver::instance(std::shared_ptr<RawInputDevices> devices) {
    static std::weak_ptr<RawInputReceiver> current;
    std::shared_ptr<RawInputReceiver> receiver = current.lock();
    if (!receiver) {
        receiver = std::make_shared<RawInputReceiver>(std::move(devices));
        current = receiver;
    }
    return receiver;
}

RawInputReceiver::RawInputReceiver(std::shared_ptr<RawInputDevices> devices)
    : devices_(std::move(devices))
    , window_(L"TampileurRawInput", [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return handle(message, wParam, lParam);
    }) {
    if (!window_.isValid())
        return;
    RAWINPUTDEVICE keyboards{};
    keyboards.usUsagePage = 0x01; // generic desktop
    keyboards.usUsage = 0x06;     // keyboard
    keyboards.dwFlags = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY;
    keyboards.hwndTarget = window_.handle();
    registered_ = ::RegisterRawInputDevices(&keyboards, 1, sizeof(keyboards)) != 0;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

RawInputReceiver::~RawInputReceiver() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (registered_) {
        RAWINPUTDEVICE keyboards{};
        keyboards.usUsagePage = 0x01;
        keyboards.usUsage = 0x06;
        keyboards.dwFlags = RIDEV_REMOVE;
        ::RegisterRawInputDevices(&keyboards, 1, sizeof(keyboards));
    }
}

std::unique_ptr<QObject> RawInputReceiver::read(quintptr keyboard, KeySink sink) {
    readers_[keyboard] = Reader{std::move(sink), {}};
    return std::make_unique<Registration>(
        [self = shared_from_this(), keyboard] { self->readers_.erase(keyboard); });
}

std::unique_ptr<QObject> RawInputReceiver::watch(KeyboardHandler arrived,
                                                 KeyboardHandler unplugged) {
    present_.clear();
    for (const KeyboardDevice& keyboard : devices_->list())
        present_[keyboard.handle] = keyboard;
    const int id = nextWatcher_++;
    watchers_[id] = Watcher{std::move(arrived), std::move(unplugged)};
    return std::make_unique<Registration>(
        [self = shared_from_this(), id] { self->watchers_.erase(id); });
}

std::optional<LRESULT> RawInputReceiver::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT) {
        keyboardInput(reinterpret_cast<HRAWINPUT>(lParam));
        // The system's own handling frees the record's resources.
        return std::nullopt;
    }
    if (message == WM_INPUT_DEVICE_CHANGE) {
        deviceChange(wParam, reinterpret_cast<HANDLE>(lParam));
        return LRESULT{0};
    }
    return std::nullopt;
}

void RawInputReceiver::keyboardInput(HRAWINPUT input) {
    RAWINPUT record{};
    UINT size = sizeof(record);
    if (::GetRawInputData(input, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1) ||
        record.header.dwType != RIM_TYPEKEYBOARD)
        return;
    const auto found = readers_.find(devices_->keyboardOf(record));
    if (found == readers_.end())
        return;
    const RAWKEYBOARD& key = record.data.keyboard;
    // 0xFF: a fake key a keyboard driver sends for some of its keys' sequences.
    if (key.MakeCode == 0xFF)
        return;
    const quint16 code = RawInputKeys::keyCode(key.MakeCode, key.Flags);
    const bool released = (key.Flags & RI_KEY_BREAK) != 0;
    readKeys_.push_back({code, released, static_cast<DWORD>(::GetMessageTime())});
    if (readKeys_.size() > kReadKeysKept)
        readKeys_.pop_front();
    Reader& reader = found->second;
    // Windows repeats a held key as presses: the reader tells them apart as evdev does.
    KeyEvent event{code, released ? 0 : (reader.held.test(code) ? 2 : 1)};
    reader.held.set(code, !released);
    reader.sink.key(event);
}

void RawInputReceiver::deviceChange(WPARAM change, HANDLE device) {
    const auto handle = reinterpret_cast<quintptr>(device);
    if (change == GIDC_ARRIVAL) {
        // Registering reports every keyboard present as arriving: only new ones count.
        if (present_.count(handle) != 0)
            return;
        const std::optional<KeyboardDevice> keyboard = RawInputDevices::describe(device);
        if (!keyboard)
            return;
        present_[handle] = *keyboard;
        for (const auto& [id, watcher] : std::map<int, Watcher>(watchers_))
            watcher.arrived(*keyboard);
    } else if (change == GIDC_REMOVAL) {
        const auto known = present_.find(handle);
        if (known == present_.end())
            return;
        const KeyboardDevice keyboard = known->second;
        present_.erase(known);
        for (const auto& [id, watcher] : std::map<int, Watcher>(watchers_))
            watcher.unplugged(keyboard);
    }
}

bool RawInputReceiver::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
    const MSG& msg = *static_cast<const MSG*>(message);
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN &&
        msg.message != WM_SYSKEYUP)
        return false;
    // Dropped before the event loop translates it: no character message comes of it either.
    return isReadKeyMessage(msg);
}

bool RawInputReceiver::isReadKeyMessage(const MSG& message) {
    const auto flags = static_cast<quint32>(message.lParam) >> 16;
    quint16 code = flags & 0xFF;
    if ((flags & KF_EXTENDED) != 0)
        code |= RawInputKeys::kE0;
    const bool released = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    for (auto key = readKeys_.begin(); key != readKeys_.end(); ++key) {
        if (key->code == code && key->released == released &&
            message.time - key->time < kKeyMessageDelayMs) {
            readKeys_.erase(readKeys_.begin(), key + 1);
            return true;
        }
    }
    return false;
}
