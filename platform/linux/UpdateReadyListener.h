#pragma once

#include <QObject>
#include <functional>

// Takes the update-ready signal from the session bus for as long as it lives.
class UpdateReadyListener : public QObject {
    Q_OBJECT

public:
    explicit UpdateReadyListener(std::function<void()> received);

private slots:
    void arrived();

private:
    std::function<void()> received_;
};
