#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

// One key event read from a keyboard's event node.
struct EvdevKeyEvent {
    quint16 code = 0; // the key's evdev code (KEY_1 is 2)
    qint32 value = 0; // 0 released, 1 pressed, 2 repeated while held
};

// Reads the key events of one keyboard from its event node, keeping the keystrokes from every
// other reader of the node (windows included) while it is open. Events are handed over from the
// event loop of the thread that made the reader, every event of each read, in order.
class EvdevKeyboardReader : public QObject {
    Q_OBJECT

public:
    using KeySink = std::function<void(const EvdevKeyEvent&)>;
    // Takes the node for this reader alone (the EVIOCGRAB request); 0 on success, else the
    // errno value.
    using Grab = std::function<int(int handle)>;

    // Opens `node`; check isOpen() and problems() afterwards. `grab` is the system's request
    // unless given.
    EvdevKeyboardReader(const QString& node, KeySink sink, Grab grab = {},
                        QObject* parent = nullptr);
    ~EvdevKeyboardReader() override;

    bool isOpen() const { return handle_ >= 0; }
    // What went wrong while opening and grabbing (the node cannot be opened, the grab was
    // refused); reading goes on after a refused grab.
    const QStringList& problems() const { return problems_; }

    // The system's grab request.
    static int systemGrab(int handle);

private:
    void readEvents();

    int handle_ = -1;
    KeySink sink_;
    QSocketNotifier* notifier_ = nullptr;
    QStringList problems_;
};
