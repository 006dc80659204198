// minisign signatures made at test time by Debian's minisign, checked by the update signature
// library.

#include "tests/support/MinisignKeys.h"
#include "updater/signature/SignatureCheck.h"
#include "updater/signature/SignatureError.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Reason = SignatureError::Reason;

const QString kComment = QStringLiteral("product=Tampileur version=1.0.9 file=tampileur.deb");

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray fileContent() {
    QByteArray content;
    for (int index = 0; index < 100000; ++index)
        content.append(static_cast<char>((index * 31 + 7) % 256));
    return content;
}

// The reason a check throws for, or nothing when it passes.
std::optional<Reason> refusal(const std::function<void()>& check) {
    try {
        check();
        return std::nullopt;
    } catch (const SignatureError& error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty());
        return error.reason();
    }
}

class UpdateSignatureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        writeFile(file(), fileContent());
    }

    QString file() const { return folder.filePath(QStringLiteral("tampileur.deb")); }
    MinisignPublicKey key() const { return MinisignPublicKey::parse(keys.publicKey()); }

    QTemporaryDir folder;
    MinisignKeys keys;
};

TEST_F(UpdateSignatureTest, AGoodSignatureGivesItsTrustedComment) {
    const QByteArray signature = keys.sign(file(), kComment);

    EXPECT_EQ(verifyFileSignature(file(), signature, key()), kComment);
    // The digest fed in uneven pieces, as a download streams.
    const QByteArray content = fileContent();
    FileDigest digest;
    for (qsizetype offset = 0; offset < content.size(); offset += 1025)
        digest.update(QByteArrayView(content).sliced(
            offset, std::min<qsizetype>(1025, content.size() - offset)));
    EXPECT_EQ(verifySignature(MinisignSignature::parse(signature), key(), digest.finish()),
              kComment);
}

// What a signature check must refuse, and why.
TEST_F(UpdateSignatureTest, RefusesWhatWasNotSignedByTheKey) {
    const QByteArray signature = keys.sign(file(), kComment);
    const MinisignKeys otherKeys;

    // One byte changed after signing.
    QByteArray altered = fileContent();
    altered[5000] = static_cast<char>(altered.at(5000) ^ 1);
    const QString alteredFile = folder.filePath(QStringLiteral("altered.deb"));
    writeFile(alteredFile, altered);
    EXPECT_EQ(refusal([&] { verifyFileSignature(alteredFile, signature, key()); }),
              Reason::AlteredFile);
    // The trusted comment rewritten to name another version.
    QByteArray otherComment = signature;
    otherComment.replace("version=1.0.9", "version=9.9.9");
    EXPECT_EQ(refusal([&] { verifyFileSignature(file(), otherComment, key()); }),
              Reason::BadGlobalSignature);
    // Signed by another key pair.
    EXPECT_EQ(
        refusal([&] { verifyFileSignature(file(), otherKeys.sign(file(), kComment), key()); }),
        Reason::WrongKey);
    // minisign's older form, which signs the file rather than its digest.
    EXPECT_EQ(
        refusal([&] { verifyFileSignature(file(), keys.sign(file(), kComment, true), key()); }),
        Reason::LegacyForm);
    // The file is missing.
    EXPECT_EQ(refusal([&] {
                  verifyFileSignature(folder.filePath(QStringLiteral("absent.deb")), signature,
                                      key());
              }),
              Reason::UnreadableFile);
}

// Signature texts that are not signatures; each case changes the good one.
struct MalformedSignatureCase {
    const char* name;
    std::function<QByteArray(const QByteArray& good)> change;
};

void PrintTo(const MalformedSignatureCase& signatureCase, std::ostream* out) {
    *out << signatureCase.name;
}

QByteArray line(const QByteArray& text, int index) {
    return text.split('\n').value(index);
}

class MalformedSignatureTest : public UpdateSignatureTest,
                               public testing::WithParamInterface<MalformedSignatureCase> {};

TEST_P(MalformedSignatureTest, IsRefused) {
    const QByteArray good = keys.sign(file(), kComment);
    EXPECT_EQ(refusal([&] { MinisignSignature::parse(GetParam().change(good)); }),
              Reason::MalformedSignature);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedSignatureTest,
    testing::Values(
        MalformedSignatureCase{"Empty",
                               [](const QByteArray&) {
                                   return QByteArray();
                               }},
        // An error page in place of the signature.
        MalformedSignatureCase{"HtmlPage",
                               [](const QByteArray&) {
                                   return QByteArray("<html><body>Not found</body></html>\n");
                               }},
        // Padding up to a size no signature has: refused before it is read.
        MalformedSignatureCase{"LargerThanFourKilobytes",
                               [](const QByteArray& good) {
                                   return good + QByteArray(4097 - good.size(), '\n');
                               }},
        MalformedSignatureCase{"NoUntrustedCommentLine",
                               [](const QByteArray& good) {
                                   return good.mid(good.indexOf('\n') + 1);
                               }},
        MalformedSignatureCase{"SignatureLineNotBase64",
                               [](const QByteArray& good) {
                                   QByteArray text = good;
                                   return text.replace(line(good, 1), "!" + line(good, 1).mid(1));
                               }},
        MalformedSignatureCase{"SignatureLineCut",
                               [](const QByteArray& good) {
                                   QByteArray text = good;
                                   return text.replace(line(good, 1), line(good, 1).left(40));
                               }},
        MalformedSignatureCase{"UnknownAlgorithm",
                               [](const QByteArray& good) {
                                   QByteArray bytes = QByteArray::fromBase64(line(good, 1));
                                   bytes[1] = 'X';
                                   QByteArray text = good;
                                   return text.replace(line(good, 1), bytes.toBase64());
                               }},
        MalformedSignatureCase{"TrustedCommentLineMissing",
                               [](const QByteArray& good) {
                                   QByteArray text = good;
                                   return text.replace(line(good, 2) + '\n', "");
                               }},
        MalformedSignatureCase{"GlobalSignatureCut",
                               [](const QByteArray& good) {
                                   QByteArray text = good;
                                   return text.replace(line(good, 3), line(good, 3).left(20));
                               }},
        MalformedSignatureCase{"TextAfterTheSignature",
                               [](const QByteArray& good) {
                                   return good + "more\n";
                               }}),
    [](const testing::TestParamInfo<MalformedSignatureCase>& info) { return info.param.name; });

// Public key settings that are not keys.
class MalformedKeyTest : public testing::TestWithParam<const char*> {};

TEST_P(MalformedKeyTest, IsRefused) {
    EXPECT_EQ(refusal([] { MinisignPublicKey::parse(QString::fromUtf8(GetParam())); }),
              Reason::MalformedKey);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MalformedKeyTest,
    testing::Values("", "   ",
                    // The whole public key file rather than its key line.
                    "untrusted comment: minisign public key C3CB4426CB299FA2\n"
                    "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpH",
                    // Cut short; one byte too many.
                    "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid5",
                    "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpHAA==",
                    // A secret key's line: another algorithm and length.
                    "RWQAAEIyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                    // Not base64.
                    "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWp*",
                    "RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpé"));

TEST(MinisignPublicKeyTest, ReadsTheKeyIdAsMinisignShowsIt) {
    const MinisignPublicKey key = MinisignPublicKey::parse(
        QStringLiteral(" RWSinynLJkTLw/TcEjPx2chcQ2GMF+gtNKfSSL+EMrFwtid57GqrDWpH\n"));
    EXPECT_EQ(keyIdText(key.keyId()), QStringLiteral("C3CB4426CB299FA2"));
}

} // namespace
