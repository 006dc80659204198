#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>

// One entry of a message queue: an id and its text, owned by the entry.
struct TOmniMessage {
    quint16 MsgID = 0;
    QString MsgData;
};

// A bounded queue whose handler runs on the queue's own thread (the thread that created it),
// from the event loop: each insertion schedules one handler call, which takes the oldest entry
// out, so entries reach the handler one at a time, in insertion order, and only after the code
// that inserted them has returned. Insertion is safe from any thread.
class TOmniMessageQueue : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(TOmniMessageQueue& sender, const TOmniMessage& msg)>;

    explicit TOmniMessageQueue(int capacity, QObject* parent = nullptr);

    void setHandler(Handler handler);
    // False, and nothing is inserted, when the queue already holds `capacity` entries.
    bool enqueue(TOmniMessage msg);
    int count() const;

private:
    void deliverOldest();

    const int capacity_;
    mutable std::mutex mutex_;
    std::deque<TOmniMessage> entries_;
    Handler handler_;
};
