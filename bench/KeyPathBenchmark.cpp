#include "capture/OmniMessageQueue.h"
#include "capture/ftRawInputInterceptor.h"
#include "capture/rules/BarcodeAssembly.h"
#include "capture/rules/ScannerCatalogue.h"
#include "capture/uTampileurMsg.h"
#include "capture/window/ForegroundWindow.h"
#include "common/Log.h"
#include "platform/linux/devices/KeyboardLayout.h"
#include "platform/linux/devices/UdevKeyboardBackend.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/UmockdevPreload.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <linux/input-event-codes.h>
#include <new>
#include <semaphore>
#include <thread>

// Every key of every captured keyboard goes through translation and assembly; none of it may
// allocate. The allocations of the whole process are counted (operator new, and malloc where no
// sanitizer owns it), so a library that allocates behind the key path shows too.
//
// The key path is measured bare (the handler called directly) and whole (BM_RealKeyPath: a
// grabbed keyboard node, its reader, the application's event filter and the bring-to-front of
// the main window). Each gives main_thread_us_per_key, the main thread's processor time per key
// event; the whole path fails when it is above goal_us_per_key while the window is in front. It
// needs an X display with a window manager and runs under umockdev:
//   xvfb-run -a tests/gui/with_window_manager.sh build-release/bench/key_path_benchmark

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* memory, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
#endif

namespace {

struct KeyEvent {
    quint16 code;
    bool released;
};

// An 18-digit ticket and Enter, each key pressed and released: 38 events.
std::array<KeyEvent, 38> scan() {
    std::array<KeyEvent, 38> events{};
    const char* ticket = "123456789012345678";
    for (int i = 0; i < 18; ++i) {
        const int digit = ticket[i] - '0';
        const auto code = static_cast<quint16>(digit == 0 ? KEY_0 : KEY_1 + digit - 1);
        events[2 * i] = {code, false};
        events[2 * i + 1] = {code, true};
    }
    events[36] = {KEY_ENTER, false};
    events[37] = {KEY_ENTER, true};
    return events;
}

// The processor time the calling thread has used, in nanoseconds.
long threadNanoseconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1'000'000'000L + time.tv_nsec;
}

double reportPerKey(benchmark::State& state, long nanoseconds, std::size_t keysPerIteration) {
    const double perKey =
        static_cast<double>(nanoseconds) / 1000.0 /
        static_cast<double>(state.iterations() * static_cast<long>(keysPerIteration));
    state.counters["main_thread_us_per_key"] = perKey;
    return perKey;
}

std::shared_ptr<const KeyboardLayout> usLayout() {
    KeymapNames names;
    names.layout = QStringLiteral("us");
    return KeyboardLayout::fromNames(names);
}

// Translation in the keyboard's own state and assembly into the fixed buffer, as the
// interceptor does for each key event of a captured keyboard.
void BM_TranslateAndAssemble(benchmark::State& state) {
    XkbKeyTranslator keys(usLayout());
    BarcodeAssembly assembly;
    const auto events = scan();
    long completed = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        for (const KeyEvent& event : events) {
            const char16_t character = event.released ? u'\0' : keys.character(event.code);
            keys.update(event.code, event.released);
            if (assembly.keyEvent(event.released, false, character) ==
                BarcodeAssembly::Step::Completed)
                ++completed;
        }
        assembly.clear();
    }
    const long allocated = allocations.load() - before;
    benchmark::DoNotOptimize(completed);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(events.size()));
    state.counters["allocations_per_key"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * events.size()));
    if (allocated != 0)
        state.SkipWithError("the key path allocated");
}
BENCHMARK(BM_TranslateAndAssemble);

// One keyboard, captured; its events are given straight to the handler.
class OneKeyboard final : public KeyboardBackend {
public:
    std::vector<KeyboardDevice> listKeyboards() override {
        KeyboardDevice scanner;
        scanner.rawInputName = QStringLiteral(
            R"(\\?\HID#VID_2010&PID_7638#1-3:1.0#{884b96c3-56ef-11d1-bc8c-00a0c91e2b8a})");
        scanner.handle = 1;
        scanner.node = QStringLiteral("/dev/input/event5");
        return {scanner};
    }
    std::unique_ptr<QObject> watchKeyboards(KeyboardHandler, KeyboardHandler) override {
        return std::make_unique<QObject>();
    }
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice&, KeySink, QStringList&) override {
        return std::make_unique<QObject>();
    }
    std::unique_ptr<KeyTranslator> newTranslator() override {
        return std::make_unique<XkbKeyTranslator>(usLayout());
    }
};

// The whole handler of a raw key event of a captured keyboard, scan after scan; the barcode is
// posted at the Enter key-up (its text and event are the only allocations) and the consumer
// clears the buffer.
void BM_AppMsgWMINPUT(benchmark::State& state) {
    TftRawInputInterceptor interceptor(nullptr, std::make_shared<OneKeyboard>());
    interceptor.CaptureInputFromDevice(QStringLiteral("VID_2010"), false);
    const auto events = scan();
    std::array<long, 38> eventAllocations{};
    const long start = threadNanoseconds();
    for (auto _ : state) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            RawKeyboardInput input;
            input.hDevice = 1;
            input.MakeCode = events[i].code;
            input.Flags =
                events[i].released ? RawKeyboardInput::RI_KEY_BREAK : RawKeyboardInput::RI_KEY_MAKE;
            const long before = allocations.load(std::memory_order_relaxed);
            benchmark::DoNotOptimize(interceptor.AppMsg_WMINPUT(input));
            eventAllocations[i] += allocations.load(std::memory_order_relaxed) - before;
        }
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), WM_BARCODE_READY);
        interceptor.ClearBarCode();
    }
    reportPerKey(state, threadNanoseconds() - start, events.size());
    long keyAllocations = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        keyAllocations += eventAllocations[i];
    state.SetItemsProcessed(state.iterations() * static_cast<long>(events.size()));
    state.counters["allocations_per_key"] =
        benchmark::Counter(static_cast<double>(keyAllocations) /
                           static_cast<double>(state.iterations() * (events.size() - 1)));
    state.counters["allocations_per_barcode"] = benchmark::Counter(
        static_cast<double>(eventAllocations.back()) / static_cast<double>(state.iterations()));
    if (keyAllocations != 0)
        state.SkipWithError("a key event allocated");
}
BENCHMARK(BM_AppMsgWMINPUT);

// For comparison: what carrying one key event to the main thread's handler costs (the reader
// posts a WM_INPUT event, the event loop delivers it).
void BM_PostAndDeliverRawInput(benchmark::State& state) {
    class Receiver final : public QObject {
    public:
        long received = 0;
        bool event(QEvent* event) override {
            received += event->type() == WM_INPUT;
            return true;
        }
    } receiver;
    for (auto _ : state) {
        QCoreApplication::postEvent(&receiver, new RawInputEvent(RawKeyboardInput{}));
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations());
    if (receiver.received != state.iterations())
        state.SkipWithError("events were lost");
}
BENCHMARK(BM_PostAndDeliverRawInput);

class SilentLog final : public ILogWriter {
public:
    void Debug(const QString&, const QString&) override {}
    void Error(const QString&, const QString&) override {}
};

// A scanner on a thread of its own that types `strokes` each time it is told to, a key event
// every millisecond.
class Scanner {
public:
    Scanner(KeyboardNode& node, std::vector<KeyStroke> strokes)
        : node_(node)
        , strokes_(std::move(strokes))
        , thread_([this] { run(); }) {}
    ~Scanner() {
        stop_ = true;
        go_.release();
        thread_.join();
    }
    void scan() { go_.release(); }

private:
    void run() {
        for (;;) {
            go_.acquire();
            if (stop_)
                return;
            node_.type(strokes_, std::chrono::milliseconds(1));
        }
    }

    KeyboardNode& node_;
    const std::vector<KeyStroke> strokes_;
    std::atomic<bool> stop_{false};
    std::counting_semaphore<> go_{0};
    std::thread thread_;
};

// For comparison with the whole path: the main thread woken for each of a scan's key events,
// which another thread posts a millisecond apart, and doing nothing but take them. What the
// event loop's wake-up alone costs a key.
void BM_WokenForEachKey(benchmark::State& state) {
    constexpr int kKeys = 38;
    QEventLoop taken;
    class Receiver final : public QObject {
    public:
        explicit Receiver(QEventLoop& loop)
            : loop_(loop) {}
        bool event(QEvent* event) override {
            if (event->type() == WM_INPUT && ++received_ % kKeys == 0)
                loop_.quit();
            return true;
        }

    private:
        QEventLoop& loop_;
        long received_ = 0;
    } receiver(taken);
    std::counting_semaphore<> go{0};
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        for (;;) {
            go.acquire();
            if (stop)
                return;
            for (int i = 0; i < kKeys; ++i) {
                QCoreApplication::postEvent(&receiver, new RawInputEvent(RawKeyboardInput{}));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    long nanoseconds = 0;
    for (auto _ : state) {
        const long start = threadNanoseconds();
        go.release();
        taken.exec();
        nanoseconds += threadNanoseconds() - start;
    }
    stop = true;
    go.release();
    poster.join();
    reportPerKey(state, nanoseconds, kKeys);
}
BENCHMARK(BM_WokenForEachKey)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The main window's part, as it does it for every key of a captured scanner (TFormMain: the
// restore is its way back from the notification area).
void bringToFront(QWidget& window) {
    if (isInFront(&window))
        return;
    window.showNormal();
    window.raise();
    window.activateWindow();
}

// What a key of a scan may cost the main thread, on the whole path, while the window is in front.
constexpr double kGoalMicrosecondsPerKey = 20;

// The whole path of a scan, while the main window is shown and active: the keyboard node of a
// scanner made with umockdev, grabbed and read by the interceptor's reader; each key event handed
// to the main thread, through the application's event filter to the interceptor, which brings
// the window to the front; the barcode through the barcode queue. The main thread's time per key
// is what counts; the scanner types on its own thread.
void BM_RealKeyPath(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display with a window manager: run under xvfb-run -a "
                            "tests/gui/with_window_manager.sh");
        return;
    }
    FakeDevices devices;
    devices.addKeyboard({QStringLiteral("1-3"),
                         QStringLiteral("2010"),
                         QStringLiteral("7638"),
                         QStringLiteral("0100"),
                         {},
                         QStringLiteral("Barcode Scanner"),
                         QStringLiteral("ACME")},
                        5);
    const std::unique_ptr<KeyboardNode> node =
        devices.serveKeyboard(QStringLiteral("/dev/input/event5"));

    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(10000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.isActiveWindow()) {
        state.SkipWithError("the window manager did not activate the window");
        return;
    }

    SilentLog log;
    auto* interceptor = new TftRawInputInterceptor(
        &window, std::make_shared<UdevKeyboardBackend>(EvdevKeyboardReader::Grab{}, usLayout()),
        &log);
    interceptor->CaptureInputFromDevice(HidScannerIds.front(), false);
    if (interceptor->CapturedKeyboards().empty() || !interceptor->Errors().isEmpty()) {
        state.SkipWithError("the scanner was not captured");
        return;
    }
    QEventLoop scanned;
    // A scan whose keys were lost would never end.
    QTimer lost;
    lost.setSingleShot(true);
    lost.setInterval(10000);
    QObject::connect(&lost, &QTimer::timeout, &scanned, &QEventLoop::quit);
    long barcodes = 0;
    auto* queue = new TOmniMessageQueue(1000, &window);
    queue->setHandler([&](TOmniMessageQueue&, const TOmniMessage&) {
        ++barcodes;
        interceptor->ClearBarCode();
        scanned.quit();
    });
    TMsgReceiver receiver(
        queue, interceptor, [&] { bringToFront(window); }, &window);
    QCoreApplication::instance()->installEventFilter(&receiver);

    const std::vector<KeyStroke> ticket = typing(QStringLiteral("123456789012345678"));
    long nanoseconds = 0;
    {
        Scanner scanner(*node, ticket);
        for (auto _ : state) {
            const long start = threadNanoseconds();
            scanner.scan();
            lost.start();
            scanned.exec();
            lost.stop();
            nanoseconds += threadNanoseconds() - start;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&receiver);
    const double perKey = reportPerKey(state, nanoseconds, ticket.size());
    state.counters["goal_us_per_key"] = kGoalMicrosecondsPerKey;
    if (barcodes != state.iterations())
        state.SkipWithError("barcodes were lost");
    else if (!window.isActiveWindow())
        state.SkipWithError("the window lost the activation");
    else if (perKey > kGoalMicrosecondsPerKey)
        state.SkipWithError((QStringLiteral("a key costs the main thread %1 us, above the goal of "
                                            "%2 us")
                                 .arg(perKey, 0, 'f', 1)
                                 .arg(kGoalMicrosecondsPerKey)
                                 .toStdString())
                                .c_str());
}
BENCHMARK(BM_RealKeyPath)->Iterations(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    runWithUmockdevPreload(argv);
    // Without an X display the window has no window manager: the whole path is not measured.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
