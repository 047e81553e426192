#include "TestPki.h"
#include "Unit_LibraryLoader.h"
#include "kvnet.h"

#include <gtest/gtest.h>

namespace {

// The loader knows a library by its descriptor's path. One that stays resident after it is freed must never be
// handed out for a later image that gets the same descriptor number.
TEST(LibraryLoader, ImageLoadedAfterAResidentOneIsItself) {
    QString error;
    {
        const auto first = TLoadedLibrary::LoadFromImage(ReadTestFile(QStringLiteral(QRV_KVNET_PATH)), error);
        ASSERT_TRUE(first) << error.toStdString();
        // A call leaves thread-local state behind, which keeps the library resident after it is closed.
        const auto get = reinterpret_cast<decltype(&HttpGetNoAuth)>(first->Symbol("HttpGetNoAuth"));
        ASSERT_NE(get, nullptr);
        ASSERT_NE(get(u"", u"", 1000), nullptr);
        EXPECT_NE(first->Symbol("KvnetSetTrustedCaBundle"), nullptr);
    }
    const auto second =
        TLoadedLibrary::LoadFromImage(ReadTestFile(QStringLiteral(QRV_KVNET_WITHOUT_TRUST_SETTING_PATH)), error);
    ASSERT_TRUE(second) << error.toStdString();
    EXPECT_NE(second->Symbol("HttpGetNoAuth"), nullptr);
    EXPECT_EQ(second->Symbol("KvnetSetTrustedCaBundle"), nullptr) << "the first library was handed out again";
}

TEST(LibraryLoader, ImageThatIsNoLibraryIsRefused) {
    QString error;
    EXPECT_FALSE(TLoadedLibrary::LoadFromImage(QByteArray("not an ELF object"), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
