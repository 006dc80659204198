#pragma once

#include "tests/support/EnvironmentScope.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A private session for one test: a temporary folder that stands in for the XDG config, data
// and runtime folders (set in this process's environment, and so inherited by the programs the
// test starts), with an installation settings file written into it.
class TestEnvironment {
public:
    TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const;
    // The folder that stands for the shared documents (SharedDocumentsFolder).
    QString sharedDocuments() const;
    // <shared documents>/Astrelin/Tampileur/assets/tampileur.db
    QString storePath() const;

    // Writes the user settings file with these keys on top of those written before (a key
    // given again gets the new value). SharedDocumentsFolder is sharedDocuments() unless given
    // here.
    void writeSettings(const QMap<QString, QString>& values);

private:
    QTemporaryDir folder_;
    EnvironmentScope environment_;
    QMap<QString, QString> settings_;
};
