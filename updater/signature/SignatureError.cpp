#include "updater/signature/SignatureError.h"

SignatureError::SignatureError(Reason reason, const QString& message)
    : std::runtime_error(message.toStdString())
    , reason_(reason) {}
