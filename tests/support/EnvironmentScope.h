#pragma once

#include <QByteArray>
#include <QList>
#include <initializer_list>
#include <optional>
#include <utility>

// Sets environment variables for as long as it lives (empty value: unset), then puts back what
// was there.
class EnvironmentScope {
public:
    EnvironmentScope(std::initializer_list<std::pair<const char*, QByteArray>> values);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
