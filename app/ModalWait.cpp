#include "app/ModalWait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrentRun>

bool ModalWait::run(QThreadPool& pool, std::function<void()> call) {
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(&pool, std::move(call)));
    // Telling the program to end leaves every event loop under way, this one too, and makes
    // one begun afterwards return at once.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watcher.isFinished();
}
