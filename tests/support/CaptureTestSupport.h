#pragma once

// Helpers of the capture tests: a log that keeps its entries, the application's side of a scan
// (an event filter that routes raw input to the interceptor and keeps the posted barcodes),
// keyboards made up for the interceptor and the key events of a scan.

#include "capture/BarcodeEvents.h"
#include "capture/ftRawInputInterceptor.h"
#include "common/Log.h"
#include "platform/devices/KeyboardBackend.h"
#include "platform/linux/devices/KeyboardLayout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class RecordingLog final : public ILogWriter {
public:
    void Debug(const QString& message, const QString& tag) override {
        lines.append(QStringLiteral("DEBUG ") + message + QStringLiteral(" [") + tag +
                     QLatin1Char(']'));
    }
    void Error(const QString& message, const QString& tag) override {
        lines.append(QStringLiteral("ERROR ") + message + QStringLiteral(" [") + tag +
                     QLatin1Char(']'));
    }
    QStringList lines;
};

// Stands for the main window's application-wide event filter: WM_INPUT events and the
// program's own key events go to the interceptor's routing, barcodes are kept.
class ApplicationSide final : public QObject {
public:
    ApplicationSide() { QCoreApplication::instance()->installEventFilter(this); }
    ~ApplicationSide() override {
        deliverPosted();
        QCoreApplication::instance()->removeEventFilter(this);
    }

    // Delivers the events posted so far and those their handling posts (a barcode posted while
    // a raw-input event is handled).
    static void deliverPosted() {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
    }

    TftRawInputInterceptor* interceptor = nullptr;
    QStringList barcodes;
    int handledRawInput = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == WM_BARCODE_READY) {
            barcodes.append(static_cast<BarcodeReadyEvent*>(event)->barcode());
            return true;
        }
        const bool routed = event->type() == WM_INPUT || event->type() == QEvent::KeyPress ||
                            event->type() == QEvent::KeyRelease ||
                            event->type() == QEvent::ShortcutOverride;
        if (routed && interceptor != nullptr) {
            const bool handled = interceptor->AppMsgHandler(event);
            if (handled && event->type() == WM_INPUT)
                ++handledRawInput;
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

    // Delivers posted events until `done` holds or a generous time has passed.
    bool waitFor(const std::function<bool()>& done, int milliseconds = 20000) {
        const QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
};

// Keyboards that exist only in the test: the list is given, arrivals, departures and key events
// are made by the test; keys are translated with the US keymap.
class FakeKeyboardBackend final : public KeyboardBackend {
public:
    std::vector<KeyboardDevice> keyboards;
    bool listFails = false;
    QStringList readProblems;
    KeyboardHandler arrived, unplugged;
    std::map<QString, KeySink> readers; // by node, while read

    std::vector<KeyboardDevice> listKeyboards() override {
        if (listFails)
            throw DeviceListError("no device layer");
        return keyboards;
    }
    std::unique_ptr<QObject> watchKeyboards(KeyboardHandler onArrival,
                                            KeyboardHandler onUnplug) override {
        arrived = std::move(onArrival);
        unplugged = std::move(onUnplug);
        return std::make_unique<QObject>();
    }
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice& keyboard, KeySink sink,
                                          QStringList& problems) override {
        problems = readProblems;
        readers[keyboard.node] = std::move(sink);
        auto reader = std::make_unique<QObject>();
        QObject::connect(reader.get(), &QObject::destroyed,
                         [this, node = keyboard.node] { readers.erase(node); });
        return reader;
    }
    std::unique_ptr<KeyTranslator> newTranslator() override {
        KeymapNames us;
        us.layout = QStringLiteral("us");
        return std::make_unique<XkbKeyTranslator>(KeyboardLayout::fromNames(us));
    }

    static KeyboardDevice keyboard(const QString& rawInputName, quintptr handle,
                                   const QString& node) {
        KeyboardDevice device;
        device.rawInputName = rawInputName;
        device.handle = handle;
        device.node = node;
        device.manufacturer = QStringLiteral("ACME");
        device.product = QStringLiteral("Scanner");
        device.description = QStringLiteral("ACME Scanner Keyboard");
        return device;
    }
};
