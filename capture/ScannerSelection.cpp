#include "ScannerSelection.h"

#include "ComPortLookup.h"
#include "ExceptionLog.h"
#include "Log.h"
#include "ScannerCatalogue.h"
#include "SerialScanner.h"
#include "ftRawInputInterceptor.h"

TScannerSelection::TScannerSelection(QObject* mainWindow, IScannerHost& host, ILogWriter& log,
                                     Devices devices)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
    , FHost(host)
    , FLog(log)
    , FDevices(std::move(devices))
    , FComPort(new TSerialScanner(host, log, this)) {}

void TScannerSelection::Run() {
    FDeviceIntercepted = false;
    FCurrentCOMPort.clear();

    const std::unique_ptr<ComPortLookup> lookup = FDevices.openLookup(FLog);
    if (!lookup) {
        FLog.Error(QStringLiteral("LoadSetupAPI = false"), ExceptionLog::kTag);
    } else {
        if (FComPort == nullptr)
            FComPort = new TSerialScanner(FHost, FLog, this);
        for (const QString& entry : SerialScannerIds) {
            FCurrentCOMPort = lookup->GetComPortForDeviceId(entry);
            FLog.Debug(QStringLiteral("Current port COM = ") + FCurrentCOMPort, ExceptionLog::kTag);
            if (!FCurrentCOMPort.isEmpty()) {
                FDeviceIntercepted = true;
                FComPort->Open(FCurrentCOMPort);
                break;
            }
        }
    }

    if (FDeviceIntercepted)
        return;
    FInputInterceptor = FDevices.newInterceptor(FMainWindow, FLog);
    FInputInterceptor->setTargetWindowHandle(FMainWindow);
    FInputInterceptor->Start();
    for (const QString& entry : HidScannerIds)
        FInputInterceptor->CaptureInputFromDevice(entry, false);
}

void TScannerSelection::ReleaseComPort() {
    if (FComPort == nullptr)
        return;
    if (FComPort->Connected())
        FComPort->Close();
    delete FComPort;
    FComPort = nullptr;
}

TScannerSelection::Devices TScannerSelection::systemDevices() {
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
