#include "capture/OmniMessageQueue.h"

TOmniMessageQueue::TOmniMessageQueue(int capacity, QObject* parent)
    : QObject(parent)
    , capacity_(capacity) {}

void TOmniMessageQueue::setHandler(Handler handler) {
    handler_ = std::move(handler);
}

bool TOmniMessageQueue::enqueue(TOmniMessage msg) {
    {
        const std::lock_guard lock(mutex_);
        if (static_cast<int>(entries_.size()) >= capacity_)
            return false;
        entries_.push_back(std::move(msg));
    }
    QMetaObject::invokeMethod(this, &TOmniMessageQueue::deliverOldest, Qt::QueuedConnection);
    return true;
}

int TOmniMessageQueue::count() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

void TOmniMessageQueue::deliverOldest() {
    TOmniMessage msg;
    {
        const std::lock_guard lock(mutex_);
        if (entries_.empty())
            return;
        msg = std::move(entries_.front());
        entries_.pop_front();
    }
    if (handler_)
        handler_(*this, msg);
}
