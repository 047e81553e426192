/*
 * Tests how a path is judged to lie on a network file system. The first test passes IsNetworkPath
 * a mount table written as text, so the answers do not depend on the mounts of the machine. Only
 * the link case needs real folders on disk, made in a temporary folder that also appears in that
 * table. The second test gives the path alone and so relies on the table of the running process.
 */
#include "Unit_NetworkPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One line of a mount table in the kernel's form.
QString MountLine(int aId, const QString& aMountPoint, const QString& aFileSystem) {
    // The id is filled in first, at all its places; the two texts then go in together, so a "%"
    // within a mount point is not taken for a placeholder. MountLine(2, "/mnt/s", "cifs") gives "2
    // 1 0:2 / /mnt/s rw,relatime shared:2 - cifs source rw".
    return QStringLiteral("%1 1 0:%1 / %2 rw,relatime shared:%1 - %3 source rw\n")
        .arg(aId)
        .arg(aMountPoint, aFileSystem);
}

TEST(NetworkPathTest, TellsNetworkPathsByTheirInnermostMount) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is made canonical because a link is resolved to its real target, which must begin
    // with the same text as the mount point in the table.
    const QString base = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/share/sub")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/local")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/share/sub"), base + QStringLiteral("/local/link")));

    const QString table = MountLine(1, QStringLiteral("/"), QStringLiteral("ext4")) +
                          MountLine(2, QStringLiteral("/mnt/s"), QStringLiteral("cifs")) +
                          MountLine(3, QStringLiteral("/mnt/s/local"), QStringLiteral("ext4")) +
                          MountLine(4, QStringLiteral("/home/u/nfs"), QStringLiteral("nfs4")) +
                          MountLine(5, QStringLiteral("/run/user/1000/gvfs"), QStringLiteral("fuse.gvfsd-fuse")) +
                          MountLine(6, QStringLiteral("/home/u/remote"), QStringLiteral("fuse.sshfs")) +
                          MountLine(7, QStringLiteral("/media/my\\040share"), QStringLiteral("smb3")) +
                          MountLine(8, base + QStringLiteral("/share"), QStringLiteral("cifs")) +
                          MountLine(9, QStringLiteral("/srv/stack"), QStringLiteral("nfs")) +
                          MountLine(10, QStringLiteral("/srv/stack"), QStringLiteral("tmpfs")) +
                          MountLine(11, QStringLiteral("/srv/odd\\-77\\+12"), QStringLiteral("cifs")) +
                          QStringLiteral("garbage line\n\n");
    // A mount covers whole path components: "/mnt/s" takes in "/mnt/s/book.xlsx" but not
    // "/mnt/s2/book.xlsx". Of two mounts on "/srv/stack" the later line counts, so tmpfs hides
    // nfs.
    const struct {
        QString Path;
        bool Network;
    } cases[] = {
        {QStringLiteral("//server/share/book.xlsx"), true},
        {QStringLiteral("\\\\server\\share\\book.xlsx"), true},
        {QStringLiteral("/mnt/s/book.xlsx"), true},
        {QStringLiteral("/mnt/s"), true},
        {QStringLiteral("/mnt/s2/book.xlsx"), false},
        {QStringLiteral("/mnt/s/local/book.xlsx"), false},
        {QStringLiteral("/home/u/nfs/export.csv"), true},
        {QStringLiteral("/home/u/nfsx/export.csv"), false},
        {QStringLiteral("/run/user/1000/gvfs/smb-share:server=nas,share=data/book.xls"), true},
        {QStringLiteral("/home/u/remote/folder"), true},
        {QStringLiteral("/media/my share/book.xlsx"), true},
        {QStringLiteral("/media/my/book.xlsx"), false},
        {base + QStringLiteral("/local/link/book.xlsx"), true},
        {base + QStringLiteral("/local/book.xlsx"), false},
        {QStringLiteral("/srv/stack/file.txt"), false},
        {QStringLiteral("/tmp/book.xlsx"), false},
        // What is not three octal digits after a backslash stays as written.
        {QStringLiteral("/srv/odd\\-77\\+12/book.xlsx"), true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(IsNetworkPath(test.Path, table), test.Network) << test.Path.toStdString();
}

TEST(NetworkPathTest, ThisProcesssOwnTableKnowsTheTemporaryFolderIsLocal) {
    QTemporaryDir folder;
    EXPECT_FALSE(IsNetworkPath(folder.path()));
    EXPECT_TRUE(IsNetworkPath(QStringLiteral("\\\\server\\share")));
}

} // namespace
