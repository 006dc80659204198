#include "platform/win32/devices/RawInputKeyboardBackend.h"

#include "platform/win32/devices/RawInputReceiver.h"
#include "platform/win32/devices/Win32KeyTranslator.h"

std::unique_ptr<KeyboardBackend> KeyboardBackend::system() {
    return std::make_unique<RawInputKeyboardBackend>(RawInputDevices::system());
}

RawInputKeyboardBackend::RawInputKeyboardBackend(std::shared_ptr<RawInputDevices> devices)
    : receiver_(RawInputReceiver::instance(std::move(devices))) {}

std::vector<KeyboardDevice> RawInputKeyboardBackend::listKeyboards() {
    return receiver_->devices().list();
}

std::unique_ptr<QObject> RawInputKeyboardBackend::watchKeyboards(KeyboardHandler arrived,
                                                                 KeyboardHandler unplugged) {
    if (!receiver_->isRegistered())
        throw DeviceListError("RegisterRawInputDevices failed");
    return receiver_->watch(std::move(arrived), std::move(unplugged));
}

std::unique_ptr<QObject> RawInputKeyboardBackend::readKeyboard(const KeyboardDevice& keyboard,
                                                               KeySink sink,
                                                               QStringList& problems) {
    if (!receiver_->isRegistered())
        problems.append(QStringLiteral("Raw input could not be registered: the keys of %1 are "
                                       "not read")
                            .arg(keyboard.rawInputName));
    return receiver_->read(keyboard.handle, std::move(sink));
}

std::unique_ptr<KeyTranslator> RawInputKeyboardBackend::newTranslator() {
    // The layout the program's main thread types in: the session's.
    return std::make_unique<Win32KeyTranslator>(::GetKeyboardLayout(0));
}
