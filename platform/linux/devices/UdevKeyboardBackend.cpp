#include "platform/linux/devices/UdevKeyboardBackend.h"

#include "platform/linux/devices/InputKeyboards.h"

std::unique_ptr<KeyboardBackend> KeyboardBackend::system() {
    return std::make_unique<UdevKeyboardBackend>();
}

UdevKeyboardBackend::UdevKeyboardBackend(EvdevKeyboardReader::Grab grab,
                                         std::shared_ptr<const KeyboardLayout> layout)
    : grab_(std::move(grab))
    , layout_(std::move(layout)) {}

std::vector<KeyboardDevice> UdevKeyboardBackend::listKeyboards() {
    return ::listKeyboards();
}

std::unique_ptr<QObject> UdevKeyboardBackend::watchKeyboards(KeyboardHandler arrived,
                                                             KeyboardHandler unplugged) {
    auto monitor = std::make_unique<KeyboardHotplugMonitor>();
    QObject::connect(monitor.get(), &KeyboardHotplugMonitor::arrived, monitor.get(),
                     std::move(arrived));
    QObject::connect(monitor.get(), &KeyboardHotplugMonitor::unplugged, monitor.get(),
                     std::move(unplugged));
    return monitor;
}

std::unique_ptr<QObject> UdevKeyboardBackend::readKeyboard(const KeyboardDevice& keyboard,
                                                           KeySink sink, QStringList& problems) {
    auto reader = std::make_unique<EvdevKeyboardReader>(keyboard.node, std::move(sink), grab_);
    problems = reader->problems();
    return reader;
}

std::unique_ptr<KeyTranslator> UdevKeyboardBackend::newTranslator() {
    if (!layout_)
        layout_ = KeyboardLayout::session();
    return layout_ ? std::make_unique<XkbKeyTranslator>(layout_) : nullptr;
}
