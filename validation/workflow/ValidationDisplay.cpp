#include "ValidationDisplay.h"

namespace {

constexpr TColor kWhite = 16777215;
constexpr TColor kPaleGrey = 15921906;
constexpr TColor kDarkGrey = 4276545;
constexpr TColor kGreen = 55552;
constexpr TColor kDarkGreen = 32768;
constexpr TColor kRed = 1918441;

} // namespace

const TOutcomeLook& WaitingLook() {
    static const TOutcomeLook look{QStringLiteral("En attente d'un ticket"), kWhite, kPaleGrey,
                                   kDarkGrey};
    return look;
}

const TOutcomeLook& LookOf(TValidationDisplay display) {
    static const TOutcomeLook validated{QStringLiteral("Le ticket a été validé avec succés"),
                                        kGreen, kDarkGreen, kWhite};
    static const TOutcomeLook alreadyValidated{QStringLiteral("Ce ticket a déja été validé"),
                                               kGreen, kDarkGreen, kWhite};
    static const TOutcomeLook notRecognised{QStringLiteral("Ce ticket n'est pas reconnu"), kRed,
                                            kRed, kWhite};
    static const TOutcomeLook checkConnection{
        QStringLiteral("Veuillez vérifier votre connexion Internet"), kRed, kRed, kWhite};
    switch (display) {
    case TValidationDisplay::Validated:
        return validated;
    case TValidationDisplay::AlreadyValidated:
        return alreadyValidated;
    case TValidationDisplay::NotRecognised:
        return notRecognised;
    case TValidationDisplay::CheckConnection:
        return checkConnection;
    }
    return notRecognised;
}

QString QuotaLabelText(int quota) {
    return quota != 0 ? QString::number(quota) : QStringLiteral("Le quota est épuisé.");
}
