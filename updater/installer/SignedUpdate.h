#pragma once

#include "updater/installer/InstallRecord.h"
#include "updater/installer/UpdateSignature.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The checks that the update installers of both systems make of a handed-over update, in the
// order they make them. Each refusal is an InstallError whose French message says why.

// Whether `name` is one the updater gives a download: one line of printable characters, not
// hidden, no folder, short enough for its companions' suffixes.
bool isPlainUpdateName(const QString& name);

// An update's signature, checked before the file it signs is touched: by the operator's key,
// over a trusted comment of the form "product=… version=… file=…" that names the product
// "Tampileur" and the file `name`.
struct SignedUpdate {
    UpdateSignature signature;
    UpdateComment comment;

    // Reads the text of "<name>.minisig". Throws InstallError.
    static SignedUpdate read(const QByteArray& text, const QString& publicKey, const QString& name);
};

// The package found in the checked copy of the update, against what was signed and what is
// installed: it must be the product `expected`, of the version the signature names, with a
// version of the product installed already and older than it (`isLater(offered, installed)`,
// the system's own comparison). Throws InstallError.
void requireLaterPackage(const QString& packageName, const QString& expected,
                         const UpdateComment& signedFor, const QString& offered,
                         const QString& installed,
                         const std::function<bool(const QString&, const QString&)>& isLater);
