#pragma once

#include <QString>

// True when the barcode is a parking ticket number: exactly 18 characters, each of the first 17
// within the codes its position allows (the 18th may be anything). Anything else is not a
// ticket and is never sent to the service.
bool IsValidTicket(const QString& barcode);
