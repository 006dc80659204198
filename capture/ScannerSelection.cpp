#include "capture/ScannerSelection.h"

#include "capture/SerialScanner.h"
#include "capture/ftRawInputInterceptor.h"
#include "capture/rules/ScannerCatalogue.h"
#include "common/ExceptionLog.h"
#include "common/Log.h"
#include "platform/devices/ComPortLookup.h"

ScannerSelection::ScannerSelection(QObject* mainWindow, ScannerHost& host, ILogWriter& log,
                                   Devices devices)
    : QObject(mainWindow)
    , mainWindow_(mainWindow)
    , host_(host)
    , log_(log)
    , devices_(std::move(devices))
    , comPort_(new SerialScanner(host, log, this)) {}

void ScannerSelection::run() {
    FDeviceIntercepted = false;
    currentComPort_.clear();

    const std::unique_ptr<ComPortLookup> lookup = devices_.openLookup(log_);
    if (!lookup) {
        log_.Error(QStringLiteral("LoadSetupAPI = false"), ExceptionLog::kTag);
    } else {
        if (comPort_ == nullptr)
            comPort_ = new SerialScanner(host_, log_, this);
        for (const QString& entry : SerialScannerIds) {
            currentComPort_ = lookup->GetComPortForDeviceId(entry);
            log_.Debug(QStringLiteral("Current port COM = ") + currentComPort_, ExceptionLog::kTag);
            if (!currentComPort_.isEmpty()) {
                FDeviceIntercepted = true;
                comPort_->Open(currentComPort_);
                break;
            }
        }
    }

    if (FDeviceIntercepted)
        return;
    FInputInterceptor = devices_.newInterceptor(mainWindow_, log_);
    FInputInterceptor->setTargetWindowHandle(mainWindow_);
    FInputInterceptor->Start();
    for (const QString& entry : HidScannerIds)
        FInputInterceptor->CaptureInputFromDevice(entry, false);
}

void ScannerSelection::releaseComPort() {
    if (comPort_ == nullptr)
        return;
    if (comPort_->Connected())
        comPort_->Close();
    delete comPort_;
    comPort_ = nullptr;
}

ScannerSelection::Devices ScannerSelection::systemDevices() {
    Devices devices;
    devices.openLookup = [](ILogWriter& log) {
        return ComPortLookup::open(
            [&log](const QString& problem) { log.Debug(problem, ExceptionLog::kTag); },
            ComPortLookup::defaultLockFolders());
    };
    devices.newInterceptor = [](QObject* mainWindow, ILogWriter& log) {
        return new TftRawInputInterceptor(mainWindow, nullptr, &log);
    };
    return devices;
}
