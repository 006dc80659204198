// StandInChannel for a test built for Windows and run under Wine: the stand-in server runs on the
// Linux side, started by tests/support/standin-host, which runs the test program and names its
// loopback port in TAMPILEUR_STANDIN_HOST. The first line sent names the script and its
// arguments; every line after it goes to the server's standard input, and its standard output
// comes back. The host ends the server when the connection closes, also when this program dies.

#include "tests/support/StandInChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Wine's own conversions between a Windows path and the Linux one, which its kernel32 exports.
using UnixFileName = char*(__cdecl*)(const wchar_t*);
using DosFileName = wchar_t*(__cdecl*)(const char*);

// Looks the function up at run time, since Windows' own kernel32 does not export these names; a
// missing one means that the program is not under Wine.
void* wineFunction(const char* name) {
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const FARPROC function = kernel32 != nullptr ? ::GetProcAddress(kernel32, name) : nullptr;
    if (function == nullptr)
        throw std::runtime_error(std::string("not running under Wine: no ") + name);
    return reinterpret_cast<void*>(function);
}

} // namespace

struct StandInChannel::State {
    QString script;
    SOCKET socket = INVALID_SOCKET;
    // Bytes received but not yet returned by readLine(); they may hold part of a line or several
    // lines.
    QByteArray received;

    [[noreturn]] void fail(const QString& what) const {
        throw std::runtime_error((script + QStringLiteral(": ") + what).toStdString());
    }

    // Winsock takes SO_SNDTIMEO and SO_RCVTIMEO as a DWORD of milliseconds, not as a timeval.
    void setTimeout(int option, int timeoutMs) const {
        const DWORD value = static_cast<DWORD>(timeoutMs);
        ::setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                     sizeof value);
    }

    // Takes the bytes by value so that the line end can be added to its own copy. The timeout
    // applies to each send(), not to the whole line.
    void sendAll(QByteArray bytes, int timeoutMs) {
        setTimeout(SO_SNDTIMEO, timeoutMs);
        bytes.append('\n');
        // send() may take only part of the data: if it accepts 10 of 25 bytes, the next round
        // sends the remaining 15 from offset 10.
        for (qsizetype sent = 0; sent < bytes.size();) {
            const int result =
                ::send(socket, bytes.constData() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (result <= 0)
                fail(QStringLiteral("command not delivered"));
            sent += result;
        }
    }
};

StandInChannel::StandInChannel(const QString& script, const QStringList& arguments)
    : state_(std::make_unique<State>()) {
    state_->script = script;
    bool isPort = false;
    // toUShort() clears isPort for an unset variable, for text that is no number and for values
    // above 65535.
    const quint16 port = qEnvironmentVariable("TAMPILEUR_STANDIN_HOST").toUShort(&isPort);
    if (!isPort)
        state_->fail(QStringLiteral("no stand-in host: run the test under "
                                    "tests/support/standin-host"));
    // Winsock must be started before any other socket call; the destructor pairs this with
    // WSACleanup().
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        state_->fail(QStringLiteral("no sockets"));
    state_->socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (state_->socket == INVALID_SOCKET ||
        ::connect(state_->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        state_->fail(QStringLiteral("cannot reach the stand-in host"));
    const QJsonObject request{{QStringLiteral("script"), script},
                              {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    // Compact JSON contains no line break, so the whole request is the one first line that the
    // host expects.
    state_->sendAll(QJsonDocument(request).toJson(QJsonDocument::Compact), 60000);
}

StandInChannel::~StandInChannel() {
    if (state_->socket != INVALID_SOCKET)
        ::closesocket(state_->socket);
    ::WSACleanup();
}

void StandInChannel::writeLine(const QByteArray& line, int timeoutMs) {
    state_->sendAll(line, timeoutMs);
}

// Returns one line from the buffer, receiving more only while it holds no complete line. The
// timeout applies to each recv(), so a line that arrives in pieces may take longer in total.
QByteArray StandInChannel::readLine(int timeoutMs) {
    state_->setTimeout(SO_RCVTIMEO, timeoutMs);
    qsizetype end = state_->received.indexOf('\n');
    while (end < 0) {
        char buffer[4096];
        // Zero means that the other side closed the connection, a negative result an error or an
        // expired timeout; all of them end the wait with an exception.
        const int read = ::recv(state_->socket, buffer, sizeof buffer, 0);
        if (read <= 0)
            state_->fail(QStringLiteral("no answer on its standard output"));
        state_->received.append(buffer, read);
        end = state_->received.indexOf('\n');
    }
    // With "port: 80\nok" received, end is 8: "port: 80" is returned, nine bytes are removed, and
    // "ok" stays for the next call. trimmed() also drops a carriage return before the line end.
    const QByteArray line = state_->received.left(end).trimmed();
    state_->received.remove(0, end + 1);
    return line;
}

// Converts with Wine's drive mappings; a path that Wine cannot convert is returned unchanged.
QString StandInChannel::serverPath(const QString& localPath) {
    const auto toUnix = reinterpret_cast<UnixFileName>(wineFunction("wine_get_unix_file_name"));
    const std::wstring path = localPath.toStdWString();
    char* unixPath = toUnix(path.c_str());
    if (unixPath == nullptr)
        return localPath;
    // The text is copied before the buffer, which Wine allocated on the process heap, goes back to
    // that heap.
    const QString result = QString::fromUtf8(unixPath);
    ::HeapFree(::GetProcessHeap(), 0, unixPath);
    return result;
}

// The reverse of serverPath(): UTF-8 goes in, a wide string comes out, and the result is freed in
// the same way.
QString StandInChannel::localPath(const QString& serverPath) {
    const auto toDos = reinterpret_cast<DosFileName>(wineFunction("wine_get_dos_file_name"));
    wchar_t* dosPath = toDos(serverPath.toUtf8().constData());
    if (dosPath == nullptr)
        return serverPath;
    const QString result = QString::fromWCharArray(dosPath);
    ::HeapFree(::GetProcessHeap(), 0, dosPath);
    return result;
}
