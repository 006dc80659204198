#pragma once

#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Runs a call that blocks, such as a request to a server, on a pool thread while the main
// thread waits for it as it would under a modal dialog: events are still handled, so that the
// program can be told to end meanwhile (the updater's signal, the end of the session, "Quitter"
// from a tray menu that the notification area draws and reports over D-Bus) and its windows
// repaint, but the user's clicks and keys wait until the call has returned, as they would were
// the call made on the main thread itself.
namespace ModalWait {

// True once `call` has returned; false when the program was told to end first. The call then
// goes on until whoever ends the program abandons it and waits for the pool: what it uses must
// be its own or live until then.
bool run(QThreadPool& pool, std::function<void()> call);

// The call's result, or what it threw rethrown here; nothing when the program was told to end
// before the call returned, and its result is never looked at.
template <typename Result>
std::optional<Result> result(QThreadPool& pool, std::function<Result()> call) {
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    const auto outcome = std::make_shared<Outcome>();
    const bool returned = run(pool, [outcome, call = std::move(call)] {
        try {
            outcome->value = call();
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    if (!returned)
        return std::nullopt;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    return outcome->value;
}

} // namespace ModalWait
