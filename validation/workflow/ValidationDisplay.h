#pragma once

#include <QString>

// A colour as the platform's 24-bit colour integer: blue in the high byte, red in the low byte
// (1918441 = 0x1D45E9: red 233, green 69, blue 29).
using TColor = int;

// What the main window shows of a validation's outcome.
enum class ValidationDisplay {
    Validated,        // the service validated the ticket
    AlreadyValidated, // the service refused it ("status" "error")
    NotRecognised,    // not a ticket number; nothing was sent
    CheckConnection,  // no answer, and the machine has no connection
};

// The outcome text over the gradient, its colour and the gradient's two colours.
struct OutcomeLook {
    QString text;
    TColor colorBegin;
    TColor colorEnd;
    TColor textColor;
};

// The look while no outcome is shown: "En attente d'un ticket" on white.
const OutcomeLook& waitingLook();
const OutcomeLook& lookOf(ValidationDisplay display);

// The quota label after a refresh: the number, or "Le quota est épuisé." when it is 0.
QString quotaLabelText(int quota);
