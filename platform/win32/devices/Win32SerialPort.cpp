#include "platform/win32/devices/Win32SerialPort.h"

#include "platform/win32/WindowsText.h"
#include "platform/win32/devices/ComPortFile.h"

#include <QMetaObject>
#include <array>

namespace {

// A read returns as soon as bytes are there, or after this long without any: the reader
// thread sees that it is asked to stop within this time.
constexpr DWORD kReadWaitMs = 100;
constexpr DWORD kBufferBytes = 4096;

SerialPort::Failure openFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return SerialPort::Failure::DeviceNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return SerialPort::Failure::Permission;
    default:
        return SerialPort::Failure::Other;
    }
}

// 9600 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off.
bool setLine(HANDLE port) {
    DCB line{};
    line.DCBlength = sizeof(line);
    if (!::GetCommState(port, &line))
        return false;
    line.BaudRate = CBR_9600;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_DISABLE;
    line.fRtsControl = RTS_CONTROL_DISABLE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fAbortOnError = FALSE;
    if (!::SetCommState(port, &line))
        return false;
    COMMTIMEOUTS timeouts{};
    // As the documentation puts it: return at once with what is there, else wait for the first
    // byte at most kReadWaitMs.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kReadWaitMs;
    return ::SetCommTimeouts(port, &timeouts) != 0;
}

} // namespace

std::unique_ptr<SerialPort> SerialPort::create() {
    return std::make_unique<Win32SerialPort>();
}

Win32SerialPort::~Win32SerialPort() {
    close();
}

bool Win32SerialPort::open(const QString& name) {
    if (isOpen()) {
        Q_EMIT failed(Failure::AlreadyOpen, ERROR_BUSY, systemErrorText(ERROR_BUSY));
        return false;
    }
    name_ = name;
    Handle port = openComPort(name);
    if (!port.isValid()) {
        const DWORD error = ::GetLastError();
        Q_EMIT failed(openFailure(error), static_cast<int>(error), systemErrorText(error));
        return false;
    }
    if (::GetFileType(port.get()) != FILE_TYPE_CHAR || !setLine(port.get())) {
        const DWORD error = ::GetLastError();
        Q_EMIT failed(Failure::Unsupported, static_cast<int>(error), systemErrorText(error));
        return false;
    }
    ::PurgeComm(port.get(), PURGE_RXCLEAR);
    port_ = std::move(port);
    stop_ = false;
    reader_ = std::thread(&Win32SerialPort::readUntilStopped, this);
    return true;
}

bool Win32SerialPort::isOpen() const {
    return port_.isValid();
}

void Win32SerialPort::close() {
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    port_.reset();
    // What was read and not yet taken, and any hand-over still queued, go with the port.
    const std::lock_guard lock(receivedLock_);
    received_.clear();
}

QString Win32SerialPort::name() const {
    return name_;
}

QByteArray Win32SerialPort::readAll() {
    const std::lock_guard lock(receivedLock_);
    return std::exchange(received_, QByteArray());
}

void Win32SerialPort::readUntilStopped() {
    std::array<char, kBufferBytes> buffer{};
    while (!stop_) {
        DWORD read = 0;
        if (!::ReadFile(port_.get(), buffer.data(), kBufferBytes, &read, nullptr)) {
            fail(Failure::Read, ::GetLastError());
            return;
        }
        if (read == 0)
            continue;
        bool wasEmpty = false;
        {
            const std::lock_guard lock(receivedLock_);
            wasEmpty = received_.isEmpty();
            received_.append(buffer.data(), static_cast<qsizetype>(read));
        }
        // One signal for whatever piles up until the port's thread takes it.
        if (wasEmpty)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isOpen())
                        Q_EMIT readyRead();
                },
                Qt::QueuedConnection);
    }
}

void Win32SerialPort::fail(Failure failure, unsigned long code) {
    QMetaObject::invokeMethod(
        this,
        [this, failure, code] {
            if (isOpen())
                Q_EMIT failed(failure, static_cast<int>(code), systemErrorText(code));
        },
        Qt::QueuedConnection);
}
