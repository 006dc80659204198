// tampileur-request-update.exe: what update.bat runs, as the counter's user, to have a
// downloaded update installed:
//   tampileur-request-update <programs' folder> <full path of the update file>
// The file lies in the updates folder with its signature "<file>.minisig" beside it, both
// verified by the updater. Once the updater has ended (it holds files of the programs' folder
// until then), it hands the update to the service TampileurUpdateInstaller (the request
// "<file>.request"), waits for the service's result record "<file>.result" in the
// results folder beside the updates folder (which only the service and the administrators
// write), and starts the validator again on this desktop whatever came of it: the updater
// ended it before the download. Without a file nothing was downloaded, no validator was ended,
// and nothing is done.
//
// Every counter user may put anything at any name of the updates folder, so nothing there is
// opened by this program: the request is made as a new name only (a link, a folder or a file
// already there makes it give up), and the record is read from the results folder only, as a
// regular file no longer than a record is.
//
// It runs from a copy in the user's temporary folder, started on its own by update.bat, which
// then ends, so that no file of the programs' folder is in use while the update replaces them:
// it loads none of the programs' libraries.
#include "platform/win32/FileOpening.h"

#include <cstdio>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace {

// The service takes a request within seconds; past this it is not running, and the validator
// comes back at once.
constexpr DWORD kPickupSeconds = 60;
// An installation replaces the whole programs' folder; the counter waits no longer than this.
constexpr DWORD kInstallSeconds = 600;
// A result record is a few short lines.
constexpr DWORD kRecordBytes = 4096;
// The updater closes two seconds after it started update.bat.
constexpr DWORD kUpdaterEndMilliseconds = 10'000;
// The validator's single-instance semaphore, in this session's namespace.
constexpr const wchar_t* kValidatorSemaphore = L"Local\\PROGRAM_TIRVO_TAMPILEUR";

// One line to the standard error and to the Application event log, its control characters
// made visible.
void say(std::wstring line) {
    for (wchar_t& character : line) {
        if (character < L' ' || character == 0x7f)
            character = L'?';
    }
    const std::wstring shown = L"update.bat: " + line + L"\n";
    std::string bytes(shown.size() * 3, '\0');
    bytes.resize(static_cast<size_t>(
        ::WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()),
                              bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    const HANDLE eventLog = ::RegisterEventSourceW(nullptr, L"update.bat");
    if (eventLog != nullptr) {
        const wchar_t* strings[] = {line.c_str()};
        ::ReportEventW(eventLog, EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
        ::DeregisterEventSource(eventLog);
    }
}

bool exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isRegularFileAt(const std::wstring& path) {
    const Handle file = openWithoutFollowing(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    return file.isValid() && isRegularFile(file.get());
}

// The request as a new name: fails when anything has the name already.
bool handOver(const std::wstring& request) {
    return openWithoutFollowing(request, GENERIC_WRITE, 0, CREATE_NEW).isValid();
}

// Waits until `done` holds, a second at a time; false when `seconds` passed first.
template <typename Condition> bool waitFor(DWORD seconds, Condition done) {
    for (DWORD waited = 0; !done(); ++waited) {
        if (waited >= seconds)
            return false;
        ::Sleep(1000);
    }
    return true;
}

// The record's lines on one, when it is a regular file; empty otherwise.
std::wstring readRecord(const std::wstring& path) {
    const Handle file = openWithoutFollowing(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    std::string bytes(kRecordBytes, '\0');
    DWORD count = 0;
    if (!file.isValid() || !isRegularFile(file.get()) ||
        !::ReadFile(file.get(), bytes.data(), kRecordBytes, &count, nullptr))
        return {};
    bytes.resize(count);
    std::wstring text(bytes.size(), L'\0');
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                              static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    for (wchar_t& character : text) {
        if (character == L'\n' || character == L'\r')
            character = L' ';
    }
    return text;
}

bool sameFile(const std::wstring& one, const std::wstring& other) {
    return ::CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

// Every updater of the programs' folder has files of it in use until it ends (two seconds after
// it started update.bat): the update waits for them (a while at most), so that the
// installation replaces no file in use, which Windows would only do at the next restart.
void waitForTheUpdaters(const std::wstring& programs) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    const std::wstring updater = programs + L"\\updater.exe";
    const ULONGLONG deadline = ::GetTickCount64() + kUpdaterEndMilliseconds;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        if (!sameFile(entry.szExeFile, L"updater.exe"))
            continue;
        const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                             entry.th32ProcessID);
        if (process == nullptr)
            continue;
        wchar_t image[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        const ULONGLONG now = ::GetTickCount64();
        if (now < deadline && ::QueryFullProcessImageNameW(process, 0, image, &length) &&
            sameFile(std::wstring(image, length), updater))
            ::WaitForSingleObject(process, static_cast<DWORD>(deadline - now));
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
}

// The validator, unless one already runs in this session (it holds its semaphore).
void startValidator(const std::wstring& programs) {
    const HANDLE running = ::OpenSemaphoreW(SYNCHRONIZE, FALSE, kValidatorSemaphore);
    if (running != nullptr) {
        ::CloseHandle(running);
        return;
    }
    const std::wstring program = programs + L"\\tampileur.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                         DETACHED_PROCESS, nullptr, programs.c_str(), &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        say(L"the validator " + program + L" cannot be started (error " +
            std::to_wstring(::GetLastError()) + L")");
    }
}

std::wstring folderOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring nameOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        say(L"usage: tampileur-request-update <programs' folder> [<update file>]");
        return 2;
    }
    std::wstring programs = argv[1];
    // update.bat names the folder "<folder>\.", which a trailing backslash could not do.
    if (programs.size() > 2 && programs.compare(programs.size() - 2, 2, L"\\.") == 0)
        programs.resize(programs.size() - 2);
    if (argc < 3 || argv[2][0] == L'\0')
        return 0;
    const std::wstring file = argv[2];
    const std::wstring folder = folderOf(file);
    const std::wstring request = file + L".request";
    const std::wstring record = folderOf(folder) + L"\\Results\\" + nameOf(file) + L".result";

    const bool present =
        !folder.empty() && isRegularFileAt(file) && isRegularFileAt(file + L".minisig");
    if (present)
        waitForTheUpdaters(programs);
    if (!present) {
        say(L"nothing to install: " + file + L" or its signature " + file + L".minisig is missing");
    } else if (!handOver(request)) {
        say(L"the update " + file + L" cannot be handed over: " + request +
            L" cannot be made (something has that name already, or the folder cannot be "
            L"written)");
    } else if (!waitFor(kPickupSeconds, [&] { return !exists(request); })) {
        say(L"the service TampileurUpdateInstaller did not take the update " + file +
            L" (is it running?)");
    } else if (!waitFor(kInstallSeconds, [&] { return exists(record); })) {
        say(L"the service took the update " + file + L" but gave no result within " +
            std::to_wstring(kInstallSeconds) + L" seconds");
    } else {
        const std::wstring result = readRecord(record);
        say(result.empty() ? L"the result " + record + L" is not a regular file: it is not read"
                           : result);
    }
    startValidator(programs);
    return 0;
}
