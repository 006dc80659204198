#pragma once

#include "platform/devices/KeyEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Reads the key events of one keyboard from its event node, keeping the keystrokes from every
// other reader of the node (windows included) while it is open. Key codes are evdev's (KEY_1 is
// 2).
//
// The node is read on a thread of its own: the kernel keeps only a few unread events per reader
// (about ten keys), which a thread busy with other work would let overflow. Key events are handed
// to the sink on that thread, every one, in order. They are handed over together: an event waits
// at most kHandOverDelay for those that follow it, so that a receiver on another thread is woken
// once for several keys of a scan rather than once for each (the wake-up costs it more than a
// key's handling). When the kernel reports that it dropped events (SYN_DROPPED), the rest of the
// report it cut short is skipped, and the keys held are read afresh from the device and handed
// to `eventsLost`.
class EvdevKeyboardReader : public QObject {
    Q_OBJECT

public:
    // Well below what a person notices.
    static constexpr std::chrono::milliseconds kHandOverDelay{10};

    // Takes the node for this reader alone (the EVIOCGRAB request); 0 on success, else the
    // errno value.
    using Grab = std::function<int(int handle)>;

    // Opens `node` and starts reading it; check isOpen() and problems() afterwards. `grab` is the
    // system's request unless given.
    EvdevKeyboardReader(const QString& node, KeySink sink, Grab grab = {},
                        QObject* parent = nullptr);
    // Stops reading: no event is handed over once it returns.
    ~EvdevKeyboardReader() override;

    bool isOpen() const { return handle_ >= 0; }
    // What went wrong while opening and grabbing (the node cannot be opened, the grab was
    // refused); reading goes on after a refused grab.
    const QStringList& problems() const { return problems_; }

    // The system's grab request.
    static int systemGrab(int handle);

private:
    // The reading thread.
    void readEvents();
    void handle(quint16 type, quint16 code, qint32 value);
    void handOver();
    void resynchronise();

    int handle_ = -1;
    int stop_ = -1; // tells the reading thread to end
    KeySink sink_;
    QStringList problems_;
    // The reading thread's: the rest of a report cut short by dropped events is being skipped;
    // the key events not handed over yet, and when they are due.
    bool dropping_ = false;
    std::vector<KeyEvent> batch_;
    std::chrono::steady_clock::time_point batchDue_;
    std::thread thread_;
};
