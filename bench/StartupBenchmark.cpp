// The validator's start-up against a bare Qt window's (bench/BareWindow.cpp), in one run, their
// starts interleaved: from the program's start until its first window is mapped ("exposed")
// and until the program first draws into it ("first paint", seen through the X DAMAGE
// extension), then the processor time it used and its resident memory once idle, a second
// after that. Each start is a new process in a private session (its own XDG folders, a store,
// settings that lead to the stand-in operator service). Run it on an X server, with a window
// manager and a session bus:
//   xvfb-run -a dbus-run-session tests/gui/with_window_manager.sh
//   build-release/bench/startup_benchmark
#include "tests/support/OperatorService.h"
#include "validation/store/StoreCreation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

constexpr int kStarts = 11;
// A start that shows no window within this time has failed.
constexpr std::chrono::seconds kStartTimeout{30};
// How long after its first paint a program is taken as idle.
constexpr std::chrono::milliseconds kSettleTime{1000};
const QString kPassword = QStringLiteral("k7m2p9x4q");

// The top-level windows made after it started, as an X client sees them: the first one mapped
// and the first drawing into it.
class WindowWatch {
public:
    struct Times {
        double exposedMs;
        double paintedMs;
    };

    WindowWatch() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("no X display");
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            throw std::runtime_error("the X server has no DAMAGE extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_,
                                            xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~WindowWatch() { xcb_disconnect(connection_); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Watches the windows made from now on, `clock` counting from the program's start.
    std::optional<Times> waitForFirstPaint(const QElapsedTimer& clock) {
        std::set<xcb_window_t> created;
        std::optional<xcb_window_t> shown;
        double exposedMs = 0;
        while (clock.elapsed() < std::chrono::milliseconds(kStartTimeout).count()) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (event == nullptr) {
                pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
                ::poll(&descriptor, 1, 100);
                continue;
            }
            const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (create->parent == root_ && !create->override_redirect) {
                    created.insert(create->window);
                    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(connection_, create->window, XCB_CW_EVENT_MASK,
                                                 &mask);
                    xcb_damage_create(connection_, xcb_generate_id(connection_), create->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection_);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!shown && created.count(map->window) != 0) {
                    shown = map->window;
                    exposedMs = now;
                }
            } else if (type == damageEvent_) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (shown && damage->drawable == *shown) {
                    free(event);
                    return Times{exposedMs, now};
                }
            }
            free(event);
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
};

// What /proc tells of a running process: processor time (user and system) and resident memory.
struct ProcessUse {
    double cpuMs = 0;
    double rssMb = 0;
};

ProcessUse processUse(qint64 pid) {
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The fields after the command's name, which is in parentheses and may hold blanks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            use.cpuMs = (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 /
                        static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                use.rssMb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return use;
}

// The private session the programs start in: XDG folders of a temporary folder, a store and
// the settings of a counter that leads to the stand-in service.
class Session {
public:
    static Session& instance() {
        static Session session;
        return session;
    }

private:
    Session() {
        OperatorService::Options account;
        account.user = QStringLiteral("partner");
        account.password = QStringLiteral("service-secret");
        service_ = std::make_unique<OperatorService>(account);
        const QDir root(folder_.path());
        for (const char* name : {"config/Astrelin", "config-system", "data", "runtime", "shared"})
            root.mkpath(QString::fromLatin1(name));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        setenv("XDG_CONFIG_HOME", qPrintable(root.filePath(QStringLiteral("config"))), 1);
        setenv("XDG_CONFIG_DIRS", qPrintable(root.filePath(QStringLiteral("config-system"))), 1);
        setenv("XDG_DATA_HOME", qPrintable(root.filePath(QStringLiteral("data"))), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(root.filePath(QStringLiteral("runtime"))), 1);
        const QString shared = root.filePath(QStringLiteral("shared"));
        const ConfigRow config{QStringLiteral("356938035643809"),
                               QStringLiteral("partner"),
                               QStringLiteral("service-secret"),
                               7,
                               12,
                               3,
                               1};
        createStore(shared + QStringLiteral("/Astrelin/Tampileur/assets/tampileur.db"), kPassword,
                    StoreContent{config, 12}, ExistingStore::Replace);
        QFile settings(root.filePath(QStringLiteral("config/Astrelin/tampileur.ini")));
        const QByteArray text = "[General]\nSharedDocumentsFolder=" + shared.toUtf8() +
                                "\nServiceRootURL=" + service_->rootUrl().toUtf8() +
                                "\nServiceCAFile=" + service_->caFile().toUtf8() +
                                "\nStorePassword=" + kPassword.toUtf8() +
                                "\nPublisherName=Astrelin\n";
        if (!settings.open(QIODevice::WriteOnly) || settings.write(text) != text.size())
            throw std::runtime_error("cannot write the settings");
    }

    QTemporaryDir folder_;
    std::unique_ptr<OperatorService> service_;
};

// One start of `program`: the times of its window, then its use once idle; it is ended after.
void measureStart(benchmark::State& state, const char* program) {
    Session::instance();
    WindowWatch watch;
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(QString::fromLatin1(program), {});
        const std::optional<WindowWatch::Times> times = watch.waitForFirstPaint(clock);
        if (!times) {
            state.SkipWithError("the program showed no window");
            break;
        }
        state.SetIterationTime(times->exposedMs / 1000.0);
        QThread::msleep(static_cast<unsigned long>(kSettleTime.count()));
        const ProcessUse use = processUse(process.processId());
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
        state.counters["first_paint_ms"] = times->paintedMs;
        state.counters["cpu_ms"] = use.cpuMs;
        state.counters["rss_mb"] = use.rssMb;
    }
}

void BM_BareWindowStart(benchmark::State& state) {
    measureStart(state, TAMPILEUR_BARE_WINDOW);
}
BENCHMARK(BM_BareWindowStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->ReportAggregatesOnly(true);

void BM_ValidatorStart(benchmark::State& state) {
    measureStart(state, TAMPILEUR_VALIDATOR);
}
BENCHMARK(BM_ValidatorStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->ReportAggregatesOnly(true);

// Prints the runs as usual and, at the end, the validator's medians over the bare window's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const bool validator = run.benchmark_name().find("BM_ValidatorStart") == 0;
            std::map<std::string, double>& figures = validator ? validator_ : bare_;
            figures["exposed"] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters)
                figures[name] = counter.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (bare_.empty() || validator_.empty())
            return;
        std::printf("medians, validator / bare window:\n");
        for (const char* name : {"exposed", "first_paint_ms", "cpu_ms", "rss_mb"}) {
            std::printf("  %-15s %8.1f / %8.1f = %.2f\n", name, validator_[name], bare_[name],
                        validator_[name] / bare_[name]);
        }
    }

private:
    std::map<std::string, double> bare_;
    std::map<std::string, double> validator_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The two programs' starts alternate, so that a slower moment of the machine weighs on both.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
