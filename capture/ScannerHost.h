#pragma once

// What a scanner needs of the main window when a barcode arrives.
class ScannerHost {
public:
    virtual ~ScannerHost() = default;

    // The main window is minimised.
    virtual bool isIconic() const = 0;
    // Hides the main window's notification-area icon.
    virtual void hideTrayIcon() = 0;
    // Restores the main window when minimised and brings it to the front
    // (ForceForegroundWindow); true when it is the active window afterwards.
    virtual bool forceForegroundWindow() = 0;
};
