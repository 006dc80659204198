#pragma once

#include <QProcessEnvironment>
#include <QString>

// The sanitizers' settings for a child process that runs as another user of the machine.
//
// The options this process was started with name files in the checkout (suppressions) and a
// report folder of its user's (log_path), which another user may not be able to reach: a checkout
// in a home folder of mode 0700, or a report folder only its owner may write. A sanitizer that
// cannot read its suppressions or open its report file ends the child with its own error status
// before the child's code runs. So the suppressions are copied into `folder`, which the child must
// be able to reach, and the child's reports go to a folder there that anyone may write.
// takeReports() hands what the child reported back: its text, and the files themselves moved to
// where this process's own reports go, so that a run which fails on any report fails on these too.
class OtherUserSanitizers {
public:
    explicit OtherUserSanitizers(const QString& folder);

    // This process's environment, with each sanitizer's options rewritten for the child.
    QProcessEnvironment environment() const;

    // The reports the child wrote since the last call (empty when there were none).
    QString takeReports() const;

private:
    QString reachable(const QString& option, const QString& value) const;

    QString folder_;
    QString reportFolder_;
    QProcessEnvironment environment_;
};
