#pragma once

// What a scanner needs of the main window when a barcode arrives.
class IScannerHost {
public:
    virtual ~IScannerHost() = default;

    // The main window is minimised.
    virtual bool IsIconic() const = 0;
    // Hides the main window's notification-area icon.
    virtual void HideTrayIcon() = 0;
    // Restores the main window when minimised and brings it to the front
    // (ForceForegroundWindow); true when it is the active window afterwards.
    virtual bool ForceForegroundWindow() = 0;
};
