#include "common/ApplicationFolders.h"
#include "tests/support/MinisignKeys.h"
#include "tests/support/UpdateReadyObserver.h"
#include "tests/support/UpdateServer.h"
#include "updater/frm_MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QByteArray kPagePath = "/softupdate/webupdate.htm";
const QByteArray kFallbackPath = "/fallback/webupdate.htm";
const QByteArray kFilePath = "/files/tampileur-1.0.9.tar.gz";

// Writes an executable shell script.
void writeScript(const QString& path, const QByteArray& body) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body + '\n');
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
}

// Runs the event loop until `condition` holds or a generous bound passes.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Every message box that opens is written down and dismissed with its OK button, also while
// the window's own code waits in it.
class BoxDismisser {
public:
    BoxDismisser() {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            texts.append(box->text());
            icons.append(box->icon());
            owners.append(box->parentWidget());
            box->done(QMessageBox::Ok);
        });
        poll_.start();
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;
    // The window each box belongs to, and shows over.
    QList<QWidget*> owners;

private:
    QTimer poll_;
};

// The texts a label showed on screen, each change once, in order.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label)
        : label_(label) {
        label_->installEventFilter(this);
    }

    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && texts.value(texts.size() - 1) != label_->text())
            texts.append(label_->text());
        return false;
    }

private:
    QLabel* label_;
};

// The updater's window in a program folder of its own (with update.sh, which writes down its
// arguments and the folder's files) while the current folder is another one (with a decoy
// update.sh), against the update server on port 443.
class UpdaterWindowTest : public testing::Test {
protected:
    void SetUp() override {
        writeScript(programFolder.filePath(QStringLiteral("update.sh")),
                    "folder=$(dirname \"$0\")\n"
                    "printf '%s\\n' \"$#\" \"$@\" > \"$folder/update-arguments\"\n"
                    "ls \"$folder\" > \"$folder/update-ran\"");
        writeScript(currentFolder.filePath(QStringLiteral("update.sh")),
                    "touch \"$(dirname \"$0\")/decoy-ran\"");
        previousFolder = QDir::currentPath();
        QDir::setCurrent(currentFolder.path());
        settings.updateInfoUrl = QStringLiteral("localhost") + QString::fromLatin1(kPagePath);
        settings.updateFallbackInfoUrl =
            QStringLiteral("localhost") + QString::fromLatin1(kFallbackPath);
        settings.updateUserName = QStringLiteral("update");
        settings.updatePassword = QStringLiteral("update-secret");
        settings.updateCaFile = server.caFile();
        settings.sharedDocumentsFolder = sharedDocuments.path();
    }

    void TearDown() override { QDir::setCurrent(previousFolder); }

    QString versionFile() const { return ApplicationFolders(sharedDocuments.path()).versionFile(); }
    void writeVersionFile(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(versionFile()).path()));
        QFile file(versionFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void publishPage(const QByteArray& path, const QByteArray& version,
                     const QByteArray& clientName = "tampileur-update.tar.gz") {
        Publication page;
        page.body = infoPage({{"mxProduct", "Tampileur"},
                              {"mxVersion", version},
                              {"mxDownload", kFilePath},
                              {"mxClientSideName", clientName}});
        server.publish(path, page);
    }
    bool requested(const QByteArray& path) {
        for (const ReceivedRequest& request : server.receivedRequests()) {
            if (request.requestLine.split(' ').value(1) == path)
                return true;
        }
        return false;
    }
    QString inProgramFolder(const char* name) const {
        return programFolder.filePath(QString::fromLatin1(name));
    }
    // The arguments update.sh was started with, after their count.
    QStringList installerArguments() const {
        QFile file(inProgramFolder("update-arguments"));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("not started")};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    UpdateServer server;
    UpdateReadyObserver observer;
    QTemporaryDir programFolder;
    QTemporaryDir currentFolder;
    QTemporaryDir sharedDocuments;
    QString previousFolder;
    UpdaterSettings settings;
};

// The validators go on: nothing was downloaded that they must make room for. update.sh is
// started all the same, without a file.
TEST_F(UpdaterWindowTest, AFailedDownloadShowsTheErrorLeavesNoFileAndStillStartsTheInstaller) {
    writeVersionFile("1.0.8.0\r\n");
    publishPage(kPagePath, "1.0.9");
    Publication failing;
    failing.status = 404;
    failing.body = "not found";
    server.publish(kFilePath, failing);
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    window.show();
    EXPECT_EQ(window.LabelMessage->text(), QStringLiteral("Vérification des mises à jour..."));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(inProgramFolder("update-ran")); }));

    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("Impossible de télécharger la mise à jour.")});
    EXPECT_EQ(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    // The window stays on top of every other: a box of no window's would hide behind it.
    EXPECT_EQ(boxes.owners, QList<QWidget*>{&window});
    EXPECT_FALSE(window.isVisible());
    observer.settle();
    EXPECT_EQ(observer.count(), 0);
    EXPECT_EQ(installerArguments(), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(requested(kFilePath));
    EXPECT_FALSE(QFile::exists(inProgramFolder("tampileur-update.tar.gz")));
    QFile listing(inProgramFolder("update-ran"));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    EXPECT_FALSE(listing.readAll().contains("tampileur-update"));
    EXPECT_FALSE(QFile::exists(currentFolder.filePath(QStringLiteral("decoy-ran"))));
}

// The marquee runs until the download starts, whatever the information page's reads report,
// and comes back once it ended.
TEST_F(UpdaterWindowTest, NoUpdateLeavesTheMarqueeRunning) {
    writeVersionFile("1.0.8.0\r\n");
    publishPage(kPagePath, "1.0.8.0");
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    window.show();
    ASSERT_TRUE(waitFor([&] {
        return window.LabelMessage->text() == QStringLiteral("Aucune mise à jour disponible.");
    }));
    EXPECT_EQ(window.ProgressBar->minimum(), 0);
    EXPECT_EQ(window.ProgressBar->maximum(), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The steps of an update as the window paints them, with an older download of the same name
// in the program's folder.
TEST_F(UpdaterWindowTest, AnUpdateShowsEachStepAndReplacesAnOlderDownload) {
    writeVersionFile("1.0.8.0\r\n");
    publishPage(kPagePath, "1.0.9");
    Publication download;
    download.body = QByteArray(300000, 'u');
    server.publish(kFilePath, download);
    QFile older(inProgramFolder("tampileur-update.tar.gz"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older update");
    older.close();
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    PaintedTexts painted(window.LabelMessage);
    // (maximum, value) of the bar each time it shows progress.
    QList<std::pair<int, int>> progress;
    QObject::connect(window.ProgressBar, &QProgressBar::valueChanged, [&](int value) {
        if (window.ProgressBar->maximum() > 0)
            progress.append({window.ProgressBar->maximum(), value});
    });
    window.show();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(inProgramFolder("update-ran")); }));

    EXPECT_EQ(painted.texts, (QStringList{QStringLiteral("Vérification des mises à jour..."),
                                          QStringLiteral("Remplacement des fichiers..."),
                                          QStringLiteral("Téléchargement de la mise à jour..."),
                                          QStringLiteral("Exécution de la mise à jour...")}));
    EXPECT_EQ(window.ProgressBar->maximum(), 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first().first, 300000);
    EXPECT_EQ(progress.last(), std::make_pair(300000, 300000));
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), download.body);
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The validators were told once the file was there, then update.sh got its full path.
    observer.settle();
    EXPECT_EQ(observer.count(), 1);
    EXPECT_EQ(installerArguments(),
              (QStringList{QStringLiteral("1"), inProgramFolder("tampileur-update.tar.gz")}));
}

// The installation names a download folder and the key its updates are signed with: the
// signed file lands in that folder with its signature, and update.sh gets its full path.
TEST_F(UpdaterWindowTest, ASignedUpdateLandsInTheDownloadFolder) {
    writeVersionFile("1.0.8.0\r\n");
    publishPage(kPagePath, "1.0.9");
    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    const QString file = downloads.filePath(QStringLiteral("tampileur-update.tar.gz"));
    const QByteArray update(200000, 'u');
    Publication download;
    download.body = update;
    server.publish(kFilePath, download);
    MinisignKeys keys;
    QTemporaryDir signing;
    const QString signedFile = signing.filePath(QStringLiteral("tampileur-update.tar.gz"));
    QFile source(signedFile);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(update);
    source.close();
    Publication signature;
    signature.body = keys.sign(
        signedFile, QStringLiteral("product=Tampileur version=1.0.9 file=tampileur-update.tar.gz"));
    server.publish(kFilePath + ".minisig", signature);
    settings.updatePublicKey = keys.publicKey();
    settings.updateDownloadFolder = downloads.path();
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    window.show();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(inProgramFolder("update-ran")); }));

    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(installerArguments(), (QStringList{QStringLiteral("1"), file}));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), update);
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".minisig")));
    EXPECT_FALSE(QFile::exists(inProgramFolder("tampileur-update.tar.gz")));
    observer.settle();
    EXPECT_EQ(observer.count(), 1);
}

// The validators were told to end for an update whose installer script cannot start: the
// validator of this desktop comes back at once, and the update stays downloaded.
TEST_F(UpdaterWindowTest, AnInstallerThatCannotStartBringsTheValidatorBack) {
    ASSERT_TRUE(QFile::remove(inProgramFolder("update.sh")));
    writeScript(inProgramFolder("tampileur"), "touch \"$(dirname \"$0\")/validator-ran\"");
    writeVersionFile("1.0.8.0\r\n");
    publishPage(kPagePath, "1.0.9");
    Publication download;
    download.body = QByteArray(1000, 'u');
    server.publish(kFilePath, download);
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    window.show();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(inProgramFolder("validator-ran")); }));
    observer.settle();
    EXPECT_EQ(observer.count(), 1);
    EXPECT_TRUE(QFile::exists(inProgramFolder("tampileur-update.tar.gz")));
}

TEST_F(UpdaterWindowTest, AKeyThatIsNotAMinisignKeyIsRefusedNamingTheSetting) {
    settings.updatePublicKey = QStringLiteral("untrusted comment: minisign public key");
    try {
        Tform_MainWindow window(settings, programFolder.path());
        FAIL() << "accepted";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("UpdatePublicKey")))
            << error.what();
    }
}

// Start-up stops at the version file; the check still runs, with the fallback address and the
// installed version "0.9" compared as text: "0.9a" is newer that way only. A link or a named
// pipe at the file's name is refused as the validator refuses to write there: the link is not
// followed to the version it leads to, and the pipe, which has no writer, does not stall the
// window.
enum class AtVersionFileName { NoFolder, Nothing, NamedPipe, LinkToAVersionFile };

struct MissingVersionCase {
    const char* name;
    AtVersionFileName found;
    const char* message;
};

void PrintTo(const MissingVersionCase& missingCase, std::ostream* out) {
    *out << missingCase.name;
}

class UpdaterWindowMissingVersion : public UpdaterWindowTest,
                                    public testing::WithParamInterface<MissingVersionCase> {};

TEST_P(UpdaterWindowMissingVersion, ShowsTheErrorThenChecksTheFallbackAddress) {
    const AtVersionFileName found = GetParam().found;
    if (found != AtVersionFileName::NoFolder) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(versionFile()).path()));
    }
    if (found == AtVersionFileName::NamedPipe) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(versionFile()).constData(), 0600), 0);
    }
    if (found == AtVersionFileName::LinkToAVersionFile) {
        const QString elsewhere = sharedDocuments.filePath(QStringLiteral("version-elsewhere.txt"));
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("1.0.8.0\r\n");
        target.close();
        ASSERT_TRUE(QFile::link(elsewhere, versionFile()));
    }
    // A name no other run uses: the download goes to the temporary folder here.
    const QByteArray clientName =
        "tampileur-test-" + QFileInfo(programFolder.path()).fileName().toLatin1() + ".tar.gz";
    publishPage(kFallbackPath, "0.9a", clientName);
    BoxDismisser boxes;

    Tform_MainWindow window(settings, programFolder.path());
    window.show();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(inProgramFolder("update-ran")); }));

    EXPECT_EQ(boxes.texts.value(0), QString::fromUtf8(GetParam().message));
    EXPECT_TRUE(requested(kFallbackPath));
    EXPECT_FALSE(requested(kPagePath));
    observer.settle();
    EXPECT_EQ(observer.count(), 0);
    // The download (nothing is published there) failed and left nothing behind.
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Impossible de télécharger la mise à jour."));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(QString::fromLatin1(clientName))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterWindowMissingVersion,
    testing::Values(MissingVersionCase{"MissingFile", AtVersionFileName::Nothing,
                                       "Fichier introuvable."},
                    MissingVersionCase{"MissingFolder", AtVersionFileName::NoFolder,
                                       "Nom de fichier non valide."},
                    MissingVersionCase{"NamedPipe", AtVersionFileName::NamedPipe, "Accès refusé."},
                    MissingVersionCase{"LinkToAVersionFile", AtVersionFileName::LinkToAVersionFile,
                                       "Accès refusé."}),
    [](const testing::TestParamInfo<MissingVersionCase>& info) { return info.param.name; });

TEST_F(UpdaterWindowTest, CannotBeClosedByTheUser) {
    writeVersionFile("1.0.8.0\r\n");
    Tform_MainWindow window(settings, programFolder.path());
    window.Timer1.stop();
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tampileur - Mise à jour"));
    EXPECT_EQ(window.size(), QSize(359, 103));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

// The engine's information window, which the updater never shows: the page, OK, Cancel and the
// check box the caller presets.
TEST(InfoForm, ShowsThePageAndReturnsTheChoiceAndTheCheckBox) {
    for (const bool accepts : {true, false}) {
        InfoForm form;
        QTimer::singleShot(0, &form, [&] {
            EXPECT_TRUE(form.pageView->toPlainText().contains(QStringLiteral("Nouvelle version")));
            EXPECT_TRUE(form.checkForUpdateBox->isChecked());
            form.checkForUpdateBox->setChecked(false);
            const auto* buttons = form.findChild<QDialogButtonBox*>();
            buttons->button(accepts ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        bool checkForUpdate = true;
        EXPECT_EQ(form.execute({QStringLiteral("<html><body>"),
                                QStringLiteral("Nouvelle version 1.0.9</body></html>")},
                               checkForUpdate),
                  accepts);
        EXPECT_FALSE(checkForUpdate);
    }
}

} // namespace
