#pragma once

#include "tests/support/OperatorService.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnvironment.h"

#include <memory>

// What a validator at a counter has around it in a system test: a private session whose settings
// lead to the stand-in operator service, a store of the test account, and a private session bus
// on which the updater's signal can be sent.
class CounterInstallation {
public:
    CounterInstallation();

    // Sends the signal with which an updater ends every validator of the session.
    void sendUpdateReady();
    // The validator's current log file as written so far (tampileur-driven's).
    QString drivenValidatorLog() const;

    TestEnvironment environment;
    SessionBus bus;
    std::unique_ptr<OperatorService> service;
};
