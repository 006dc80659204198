#include "platform/devices/ComPortLookup.h"

#include "platform/linux/devices/Udev.h"
#include "platform/linux/devices/UsbDeviceNames.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Terminal device nodes are the Linux counterpart of the "COM" port names.
const QString kTerminalPrefix = QStringLiteral("/dev/tty");

// The process id written in a lock file: ASCII digits (the usual form, possibly followed by
// more lines), or a binary int of 4 bytes (the old form); 0 when there is none.
pid_t lockOwner(const QByteArray& content) {
    if (content.size() == static_cast<qsizetype>(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary;
    }
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const long pid = lines.value(0).trimmed().toLong(&ok);
    return ok ? static_cast<pid_t>(pid) : 0;
}

bool processLives(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

class UdevComPortLookup final : public ComPortLookup {
public:
    UdevComPortLookup(Udev::Context context, Report report, QStringList lockFolders)
        : context_(std::move(context))
        , report_(std::move(report))
        , lockFolders_(std::move(lockFolders)) {}

    // From the USB devices (a handful) to the serial ports of those whose hardware ID matches:
    // the system's other terminals (dozens of consoles and pseudo-terminals, each a walk through
    // /sys for libudev) are never looked at. Devices come in the order of their /sys paths, a
    // USB device's ports after it, as an enumeration of every terminal would give them.
    QString GetComPortForDeviceId(const QString& DeviceId) override {
        QString result;
        for (const Udev::Device& usb : devices("usb", nullptr)) {
            if (qstrcmp(udev_device_get_devtype(usb.get()), "usb_device") != 0)
                continue;
            // Only the first hardware ID is looked at; it is empty when it cannot be read.
            const QString hardwareId = UsbDeviceNames::hardwareId(
                Udev::attribute(usb.get(), "idVendor"), Udev::attribute(usb.get(), "idProduct"),
                Udev::attribute(usb.get(), "bcdDevice"));
            if (hardwareId.isEmpty() || !hardwareId.contains(DeviceId, Qt::CaseInsensitive))
                continue;
            for (const Udev::Device& port : devices("tty", usb.get())) {
                const QString node = Udev::property(port.get(), "DEVNAME");
                if (isTerminalNode(node) && canOpen(node))
                    result = node;
            }
        }
        return result;
    }

private:
    // The devices of `subsystem`, below `parent` when one is given.
    std::vector<Udev::Device> devices(const char* subsystem, udev_device* parent) const {
        std::vector<Udev::Device> found;
        const Udev::Enumerate enumerate(udev_enumerate_new(context_.get()));
        if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), subsystem) < 0 ||
            (parent != nullptr && udev_enumerate_add_match_parent(enumerate.get(), parent) < 0) ||
            udev_enumerate_scan_devices(enumerate.get()) < 0)
            return found;
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
            Udev::Device device(
                udev_device_new_from_syspath(context_.get(), udev_list_entry_get_name(entry)));
            if (device)
                found.push_back(std::move(device));
        }
        return found;
    }

    static bool isTerminalNode(const QString& node) {
        struct stat status {};
        return node.startsWith(kTerminalPrefix) &&
               ::stat(QFile::encodeName(node).constData(), &status) == 0 && S_ISCHR(status.st_mode);
    }

    // Opens and closes the port at once, as a program that means to use it would; a port that
    // another program keeps exclusive fails with EBUSY.
    bool canOpen(const QString& node) {
        const int handle =
            ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM)
                report_(QStringLiteral("The serial port %1 cannot be opened: %2 (the scanners' "
                                       "udev rule gives the logged-in user access)")
                            .arg(node, QString::fromLocal8Bit(std::strerror(error))));
            return false;
        }
        ::close(handle);
        return !lockedByLiveProcess(node);
    }

    bool lockedByLiveProcess(const QString& node) const {
        const QString lockName = QStringLiteral("LCK..") + QFileInfo(node).fileName();
        for (const QString& folder : lockFolders_) {
            QFile lock(folder + QLatin1Char('/') + lockName);
            if (lock.open(QIODevice::ReadOnly) && processLives(lockOwner(lock.read(256))))
                return true;
        }
        return false;
    }

    Udev::Context context_;
    Report report_;
    QStringList lockFolders_;
};

} // namespace

std::unique_ptr<ComPortLookup> ComPortLookup::open(Report report, QStringList lockFolders) {
    Udev::Context context = Udev::newContext();
    if (!context)
        return nullptr;
    return std::make_unique<UdevComPortLookup>(std::move(context), std::move(report),
                                               std::move(lockFolders));
}

QStringList ComPortLookup::defaultLockFolders() {
    return {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
}
