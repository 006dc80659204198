// Built into `tampileur-tagged-keyboards`: the validator's own main, whose keyboards are those of
// TaggedRawInputDevices (under Wine every key comes from one virtual keyboard). The process's
// raw-input receiver is made with them as the application object is made, before the window
// looks for its scanners: the program's own code then finds the scanner, reads it and validates
// what it types, as at the counter.
#include "tests/support/TaggedKeyboards.h"

#include <QCoreApplication>
#include <memory>

namespace {

std::shared_ptr<RawInputReceiver>& heldReceiver() {
    static std::shared_ptr<RawInputReceiver> receiver;
    return receiver;
}

void useTaggedKeyboards() {
    heldReceiver() = RawInputReceiver::instance(std::make_shared<TaggedRawInputDevices>());
    // The window's scanners hold it from its start; it goes with them.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { heldReceiver().reset(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useTaggedKeyboards)
