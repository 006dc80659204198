#include "BarcodeAssembly.h"
#include "KeyboardBackend.h"
#include "KeyboardLayout.h"
#include "Log.h"
#include "ftRawInputInterceptor.h"

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <linux/input-event-codes.h>
#include <new>

// Every key of every captured keyboard goes through translation and assembly; none of it may
// allocate. The allocations of the whole process are counted (operator new, and malloc where no
// sanitizer owns it), so a library that allocates behind the key path shows too.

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

std::shared_ptr<const KeyboardLayout> usLayout() {
    KeymapNames names;
    names.layout = QStringLiteral("us");
    return KeyboardLayout::fromNames(names);
}

// Translation in the keyboard's own state and assembly into the fixed buffer, as the
// interceptor does for each key event of a captured keyboard.
void BM_TranslateAndAssemble(benchmark::State& state) {
    KeyTranslator keys(usLayout());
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
class OneKeyboard final : public IKeyboardBackend {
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
    std::unique_ptr<QObject> readKeyboard(const KeyboardDevice&, EvdevKeyboardReader::KeySink,
                                          QStringList&) override {
        return std::make_unique<QObject>();
    }
    std::unique_ptr<KeyTranslator> newTranslator() override {
        return std::make_unique<KeyTranslator>(usLayout());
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
