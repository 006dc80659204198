#pragma once

#include <QDBusContext>
#include <QObject>
#include <functional>

// The running copy's object on the session bus, exported while it lives (platform/RunningCopy.h).
class RunningCopyObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.astrelin.Tampileur")

public:
    explicit RunningCopyObject(std::function<void()> bringToFront);
    ~RunningCopyObject() override;
    RunningCopyObject(const RunningCopyObject&) = delete;
    RunningCopyObject& operator=(const RunningCopyObject&) = delete;

public slots:
    // Named as the D-Bus method it answers.
    Q_SCRIPTABLE void BringToFront();

private:
    std::function<void()> bringToFront_;
    bool ownsName_ = false;
};
