// Another program of the desktop session, for the session messages' test:
//   session_messages_probe broadcast   sends the update-ready signal
//   session_messages_probe ask         asks the running copy to come to the front; exit code 0
//                                      when it did, 1 when nobody answered

#include "platform/RunningCopy.h"
#include "platform/UpdateReadySignal.h"

#include <QCoreApplication>
#include <QString>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.size() == 2 ? arguments.at(1) : QString();
    if (command == QLatin1String("broadcast")) {
        broadcastUpdateReady();
        return 0;
    }
    if (command == QLatin1String("ask"))
        return askRunningCopyToComeToFront() ? 0 : 1;
    return 2;
}
