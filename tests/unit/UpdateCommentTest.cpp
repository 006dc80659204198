#include "updater/installer/InstallRecord.h"

#include <gtest/gtest.h>

namespace {

struct CommentCase {
    const char* comment;
    bool valid;
    const char* product = "";
    const char* version = "";
    const char* file = "";
};

void PrintTo(const CommentCase& commentCase, std::ostream* out) {
    *out << '"' << commentCase.comment << '"';
}

class TrustedComment : public testing::TestWithParam<CommentCase> {};

TEST_P(TrustedComment, IsReadOnlyInItsExactForm) {
    const std::optional<UpdateComment> comment =
        UpdateComment::parse(QString::fromUtf8(GetParam().comment));
    ASSERT_EQ(comment.has_value(), GetParam().valid);
    if (comment) {
        EXPECT_EQ(comment->product, QString::fromUtf8(GetParam().product));
        EXPECT_EQ(comment->version, QString::fromUtf8(GetParam().version));
        EXPECT_EQ(comment->file, QString::fromUtf8(GetParam().file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustedComment,
    testing::Values(CommentCase{"product=Tampileur version=1.0.9.0 file=tampileur-update.deb", true,
                                "Tampileur", "1.0.9.0", "tampileur-update.deb"},
                    // A product's name and a file's name may hold blanks inside.
                    CommentCase{"product=Tampileur Pro version=1:1.0-2 file=mise à jour.deb", true,
                                "Tampileur Pro", "1:1.0-2", "mise à jour.deb"},
                    // minisign's own comment when none is given: no version to tie the package to.
                    CommentCase{"timestamp:1700000000\tfile:tampileur-update.deb\thashed", false},
                    // Every field, in this order, once.
                    CommentCase{"version=1.0.9.0 product=Tampileur file=a.deb", false},
                    CommentCase{"product=Tampileur file=a.deb", false},
                    CommentCase{"product= version=1.0.9.0 file=a.deb", false},
                    CommentCase{"product=Tampileur version= file=a.deb", false},
                    // A file is a name in the download folder, never a path.
                    CommentCase{"product=Tampileur version=1.0.9.0 file=../tampileur-update.deb",
                                false},
                    CommentCase{"product=Tampileur version=1.0.9.0 file=/tmp/a.deb", false},
                    // Nothing before or after.
                    CommentCase{" product=Tampileur version=1.0.9.0 file=a.deb", false},
                    CommentCase{"product=Tampileur version=1.0.9.0 file=a.deb ", false}));

} // namespace
