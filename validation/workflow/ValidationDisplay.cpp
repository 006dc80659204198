#include "validation/workflow/ValidationDisplay.h"

namespace {

constexpr TColor kWhite = 16777215;
constexpr TColor kPaleGrey = 15921906;
constexpr TColor kDarkGrey = 4276545;
constexpr TColor kGreen = 55552;
constexpr TColor kDarkGreen = 32768;
constexpr TColor kRed = 1918441;

} // namespace

const OutcomeLook& waitingLook() {
    static const OutcomeLook look{QStringLiteral("En attente d'un ticket"), kWhite, kPaleGrey,
                                  kDarkGrey};
    return look;
}

const OutcomeLook& lookOf(ValidationDisplay display) {
    static const OutcomeLook validated{QStringLiteral("Le ticket a été validé avec succés"), kGreen,
                                       kDarkGreen, kWhite};
    static const OutcomeLook alreadyValidated{QStringLiteral("Ce ticket a déja été validé"), kGreen,
                                              kDarkGreen, kWhite};
    static const OutcomeLook notRecognised{QStringLiteral("Ce ticket n'est pas reconnu"), kRed,
                                           kRed, kWhite};
    static const OutcomeLook checkConnection{
        QStringLiteral("Veuillez vérifier votre connexion Internet"), kRed, kRed, kWhite};
    switch (display) {
    case ValidationDisplay::Validated:
        return validated;
    case ValidationDisplay::AlreadyValidated:
        return alreadyValidated;
    case ValidationDisplay::NotRecognised:
        return notRecognised;
    case ValidationDisplay::CheckConnection:
        return checkConnection;
    }
    return notRecognised;
}

QString quotaLabelText(int quota) {
    return quota != 0 ? QString::number(quota) : QStringLiteral("Le quota est épuisé.");
}
