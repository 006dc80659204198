#include "EvdevKeyboardReader.h"

#include <QFile>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
    notifier_ = new QSocketNotifier(handle_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EvdevKeyboardReader::readEvents);
}

EvdevKeyboardReader::~EvdevKeyboardReader() {
    // Closing the node also ends the grab.
    if (handle_ >= 0)
        ::close(handle_);
}

int EvdevKeyboardReader::systemGrab(int handle) {
    return ::ioctl(handle, EVIOCGRAB, 1) == 0 ? 0 : errno;
}

void EvdevKeyboardReader::readEvents() {
    std::array<input_event, 64> events;
    for (;;) {
        const ssize_t count = ::read(handle_, events.data(), sizeof events);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Nothing more for now; anything else than that (the device is gone) ends reading,
            // which the node's unplug event follows.
            if (count == 0 || errno != EAGAIN)
                notifier_->setEnabled(false);
            return;
        }
        // The kernel hands over whole records only.
        const auto records = static_cast<std::size_t>(count) / sizeof(input_event);
        for (std::size_t i = 0; i < records; ++i)
            if (events[i].type == EV_KEY)
                sink_(EvdevKeyEvent{events[i].code, events[i].value});
        if (records < events.size())
            return;
    }
}
