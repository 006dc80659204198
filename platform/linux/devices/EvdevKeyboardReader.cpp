#include "platform/linux/devices/EvdevKeyboardReader.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

static_assert(HeldKeys().size() == KEY_CNT);

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

EvdevKeyboardReader::EvdevKeyboardReader(const QString& node, KeySink sink, Grab grab,
                                         QObject* parent)
    : QObject(parent)
    , sink_(std::move(sink)) {
    handle_ = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle_ < 0) {
        const int error = errno;
        QString problem = QStringLiteral("%1 cannot be opened: %2").arg(node, systemMessage(error));
        if (error == EACCES || error == EPERM)
            problem += QStringLiteral(" (the scanners' udev rule gives the logged-in user access)");
        problems_.append(problem);
        return;
    }
    const int grabError = grab ? grab(handle_) : systemGrab(handle_);
    if (grabError != 0)
        problems_.append(
            QStringLiteral("EVIOCGRAB on %1 failed: %2").arg(node, systemMessage(grabError)));
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0) {
        problems_.append(QStringLiteral("%1 cannot be read: %2").arg(node, systemMessage(errno)));
        return;
    }
    thread_ = std::thread([this] { readEvents(); });
}

EvdevKeyboardReader::~EvdevKeyboardReader() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        while (::write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (stop_ >= 0)
        ::close(stop_);
    // Closing the node also ends the grab.
    if (handle_ >= 0)
        ::close(handle_);
}

int EvdevKeyboardReader::systemGrab(int handle) {
    return ::ioctl(handle, EVIOCGRAB, 1) == 0 ? 0 : errno;
}

void EvdevKeyboardReader::readEvents() {
    std::array<input_event, 64> events;
    batch_.reserve(events.size());
    for (;;) {
        std::array<pollfd, 2> waited{{{handle_, POLLIN, 0}, {stop_, POLLIN, 0}}};
        int timeout = -1;
        if (!batch_.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                batchDue_ - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        const int ready = ::poll(waited.data(), waited.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waited[1].revents != 0)
            return;
        if (ready == 0) {
            handOver();
            continue;
        }
        for (;;) {
            const ssize_t count = ::read(handle_, events.data(), sizeof events);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno == EAGAIN)
                break;
            // Anything else (the device is gone) ends reading, which the node's unplug event
            // follows.
            if (count <= 0)
                return;
            // The kernel hands over whole records only.
            const auto records = static_cast<std::size_t>(count) / sizeof(input_event);
            for (std::size_t i = 0; i < records; ++i)
                handle(events[i].type, events[i].code, events[i].value);
            if (records < events.size())
                break;
        }
    }
}

void EvdevKeyboardReader::handle(quint16 type, quint16 code, qint32 value) {
    if (dropping_) {
        // The report cut short ends with the next synchronisation report.
        if (type == EV_SYN && code == SYN_REPORT) {
            dropping_ = false;
            resynchronise();
        }
        return;
    }
    if (type == EV_SYN && code == SYN_DROPPED) {
        dropping_ = true;
        return;
    }
    if (type != EV_KEY)
        return;
    if (batch_.empty())
        batchDue_ = std::chrono::steady_clock::now() + kHandOverDelay;
    batch_.push_back(KeyEvent{code, value});
}

void EvdevKeyboardReader::handOver() {
    for (const KeyEvent& event : batch_)
        sink_.key(event);
    batch_.clear();
}

void EvdevKeyboardReader::resynchronise() {
    // What was read before the loss comes first.
    handOver();
    std::array<quint8, KEY_CNT / 8> bits{};
    HeldKeys held;
    if (::ioctl(handle_, EVIOCGKEY(bits.size()), bits.data()) >= 0) {
        for (std::size_t code = 0; code < held.size(); ++code)
            held.set(code, (bits[code / 8] >> (code % 8)) & 1);
    }
    sink_.eventsLost(held);
}
