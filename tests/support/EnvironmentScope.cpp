#include "tests/support/EnvironmentScope.h"

#include <QtGlobal>

EnvironmentScope::EnvironmentScope(
    std::initializer_list<std::pair<const char*, QByteArray>> values) {
    for (const auto& [name, value] : values) {
        saved_.append({name, qEnvironmentVariableIsSet(name)
                                 ? std::optional<QByteArray>(qgetenv(name))
                                 : std::nullopt});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

EnvironmentScope::~EnvironmentScope() {
    for (auto saved = saved_.crbegin(); saved != saved_.crend(); ++saved) {
        if (saved->second)
            qputenv(saved->first, *saved->second);
        else
            qunsetenv(saved->first);
    }
}
