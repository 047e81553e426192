/*
 * Checks the search for application windows, their icons and their way to the front against real
 * windows on an X server started for the test. Most tests open windows through Start, ask the
 * client for their ids and compare these with what the search returns. The test parameter decides
 * whether a window manager runs. The last two tests do without the fixture: one needs a display
 * that cannot be reached, the other needs a window manager in every run.
 */
#include "Unit_WindowSearch.h"

#include "../TestXDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test runs on an X server of its own, bare and with a window manager.
class WindowSearchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(mDisplay.Started()); }

    // A client with aWindows, started after the ones before, so its windows lie in front of theirs.
    const TTestXClient& Start(const QStringList& aWindows, const QString& aProgram = QRV_TEST_X_CLIENT_PATH) {
        // The clients are held by pointer, so references returned earlier stay valid when the
        // vector grows.
        mClients.push_back(std::make_unique<TTestXClient>(aWindows, aProgram));
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // A client that isn't ready fails the test but is still returned.
        EXPECT_TRUE(mClients.back()->WaitReady()) << mClients.back()->LogText();
        return *mClients.back();
    }
    // A copy of the test X client under another name.
    QString RenamedClient(const QString& aName) {
        const QString path = mFolder.filePath(aName);
        QFile::copy(QStringLiteral(QRV_TEST_X_CLIENT_PATH), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

    // Members are destroyed in reverse order, so the clients go first, while their display and the
    // folder with the renamed program still exist.
    TTestXDisplay mDisplay{GetParam()};
    QTemporaryDir mFolder;
    std::vector<std::unique_ptr<TTestXClient>> mClients;
};

INSTANTIATE_TEST_SUITE_P(Bare, WindowSearchTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WithWindowManager, WindowSearchTest, ::testing::Values(true));

TEST_P(WindowSearchTest, CaptionsMatchIgnoringCaseAndSlashes) {
    const TTestXClient& client =
        Start({QStringLiteral("normal:Alpha Notes"), QStringLiteral("normal:Beta EDITOR"),
               QStringLiteral("normal:C:/data/report.txt - Viewer"), QStringLiteral("legacy:Café Latin"),
               QStringLiteral("hidden:Hidden Window"), QStringLiteral("transient:Owned Dialog")});
    // A null mWindow means that the caption must find nothing.
    struct TCase {
        const char* mCaption;
        const char* mWindow;
    };
    // Case is ignored beyond ASCII too, as CAFÉ shows, and either kind of slash in the search text
    // finds the forward slashes of the caption. The hidden window and the owned dialog exist but
    // don't count as application windows.
    const TCase cases[] = {
        {"editor", "Beta EDITOR"},
        {"ALPHA", "Alpha Notes"},
        {"c:/DATA/report", "C:/data/report.txt - Viewer"},
        {"c:\\data", "C:/data/report.txt - Viewer"},
        {"CAFÉ", "Café Latin"},
        {"hidden window", nullptr},
        {"owned dialog", nullptr},
        {"no such window", nullptr},
    };
    for (const TCase& searchCase : cases) {
        SCOPED_TRACE(searchCase.mCaption);
        const TApplicationSearchRecord record = SearchApplicationWindow(QString::fromUtf8(searchCase.mCaption), {});
        // The record keeps the search text in the form used for comparing: "c:/DATA/report"
        // becomes "c:\data\report".
        EXPECT_EQ(record.SearchByCaption, QString::fromUtf8(searchCase.mCaption).toLower().replace(u'/', u'\\'));
        EXPECT_EQ(record.PerfectMatch,
                  searchCase.mWindow != nullptr ? client.Window(QString::fromUtf8(searchCase.mWindow)) : 0);
        // Without a program to look for, the caption decides alone, so a window either matches
        // perfectly or not at all.
        EXPECT_EQ(record.FirstMatch, 0u);
    }
    // Two empty search texts find nothing, rather than every window.
    EXPECT_EQ(SearchApplicationWindow({}, {}).PerfectMatch, 0u);
}

TEST_P(WindowSearchTest, APerfectMatchBelowAPathOnlyMatchWins) {
    // Both windows belong to the x_client program, but only this one has the wanted caption. It is
    // started first and so lies behind the other. The search therefore meets a path-only match
    // first and must go on past it to find the perfect one, while FirstMatch keeps the front
    // window.
    const TTestXClient& behind = Start({QStringLiteral("normal:Wanted Window")});
    const TTestXClient& front = Start({QStringLiteral("normal:Front Window")});
    const TApplicationSearchRecord record =
        SearchApplicationWindow(QStringLiteral("wanted"), QStringLiteral("X_CLIENT"));
    EXPECT_EQ(record.PerfectMatch, behind.Window(QStringLiteral("Wanted Window")));
    EXPECT_EQ(record.FirstMatch, front.Window(QStringLiteral("Front Window")));
    EXPECT_EQ(record.SearchByExeFile, QStringLiteral("x_client"));
}

TEST_P(WindowSearchTest, WithoutAPerfectMatchTheFrontmostPartialMatchIsFirst) {
    // The copy's file name lacks "x_client", so this window can match by its caption only.
    const TTestXClient& renamed = Start({QStringLiteral("normal:Other Program")}, RenamedClient("other-program"));
    const TTestXClient& front = Start({QStringLiteral("normal:Front Window")});
    // Front Window matches only the path, Other Program only the caption; the front one comes first.
    const TApplicationSearchRecord both = SearchApplicationWindow(QStringLiteral("other"), QStringLiteral("x_client"));
    EXPECT_EQ(both.PerfectMatch, 0u);
    EXPECT_EQ(both.FirstMatch, front.Window(QStringLiteral("Front Window")));
    // Only the path set: the renamed copy's path, full or in part, finds its window.
    const TApplicationSearchRecord path =
        SearchApplicationWindow({}, mFolder.filePath(QStringLiteral("OTHER-program")));
    // With the path as the only condition, meeting it is a perfect match and leaves no partial one
    // to report. The search text differs from the file name in case.
    EXPECT_EQ(path.PerfectMatch, renamed.Window(QStringLiteral("Other Program")));
    EXPECT_EQ(path.FirstMatch, 0u);
}

TEST_P(WindowSearchTest, CaptionsAreComparedByTheirFirst128Units) {
    // The caption has 120 + 12 = 132 units, and the first 128 end with "CCCC". A search for
    // "aabbbbcccc" ends exactly at that limit and is found; one more "d" would need unit 129 and
    // is not.
    const QString caption = QString(120, u'a') + QStringLiteral("bbbbCCCCdddd");
    const TTestXClient& client = Start({QStringLiteral("normal:") + caption});
    EXPECT_EQ(SearchApplicationWindow(QStringLiteral("aabbbbcccc"), {}).PerfectMatch, client.Window(caption));
    EXPECT_EQ(SearchApplicationWindow(QStringLiteral("aabbbbccccd"), {}).PerfectMatch, 0u);
    const std::vector<TApplicationWindowRecord> windows = VisibleApplicationWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].Caption, caption.left(128));
    EXPECT_EQ(windows[0].ProcessId, client.ProcessId());
    // The path in the record is canonical, with symbolic links resolved, so the expected path is
    // resolved in the same way.
    EXPECT_EQ(windows[0].ExePath, QFileInfo(QStringLiteral(QRV_TEST_X_CLIENT_PATH)).canonicalFilePath());
}

TEST_P(WindowSearchTest, IconsOfTheNearestSize) {
    const TTestXClient& client = Start({QStringLiteral("normal:With Icon"), QStringLiteral("badicon:Bad Icon")});
    int width = 0;
    int height = 0;
    std::vector<quint32> pixels;
    // The two icon sizes have different colours, so pixels taken from the wrong image would show.
    // A request for 16 is met exactly; one for 28 gets 32, which is 4 away, rather than 16, which
    // is 12 away.
    ASSERT_TRUE(ReadWindowIcon(client.Window(QStringLiteral("With Icon")), 16, width, height, pixels));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(pixels, std::vector<quint32>(16 * 16, 0xFF0000FF));
    ASSERT_TRUE(ReadWindowIcon(client.Window(QStringLiteral("With Icon")), 28, width, height, pixels));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(pixels, std::vector<quint32>(32 * 32, 0xFF00FF00));
    EXPECT_FALSE(ReadWindowIcon(0x7FFFFFF, 16, width, height, pixels));
    // A window manager may put an icon of its own in place of a broken one.
    if (!GetParam()) {
        EXPECT_FALSE(ReadWindowIcon(client.Window(QStringLiteral("Bad Icon")), 16, width, height, pixels));
    }
}

TEST_P(WindowSearchTest, AnotherHostsWindowHasNoProgram) {
    // The client is a local process whose path contains "x_client", so the path search below would
    // find it if the window's host were ignored. The window itself is still listed, with process
    // id 0 and no path.
    const TTestXClient& client = Start({QStringLiteral("remote:Remote Window")});
    const std::vector<TApplicationWindowRecord> windows = VisibleApplicationWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].Window, client.Window(QStringLiteral("Remote Window")));
    EXPECT_EQ(windows[0].ProcessId, 0);
    EXPECT_TRUE(windows[0].ExePath.isEmpty());
    EXPECT_EQ(SearchApplicationWindow({}, QStringLiteral("x_client")).PerfectMatch, 0u);
}

TEST_P(WindowSearchTest, BringsAWindowToTheFront) {
    const TTestXClient& client = Start({QStringLiteral("normal:First"), QStringLiteral("normal:Second")});
    const TX11Window first = client.Window(QStringLiteral("First"));
    const TX11Window second = client.Window(QStringLiteral("Second"));
    // The window manager gives the newest window the focus; until it has, what is in front may still change.
    if (GetParam()) {
        ASSERT_TRUE(client.Log().WaitForFocus(second));
    }
    ASSERT_TRUE(BringApplicationToFront(first));
    // The focus change reaches the client as an event some time after the call, so the test waits
    // for it in the client's log.
    EXPECT_TRUE(client.Log().WaitForFocus(first));
    ASSERT_TRUE(BringApplicationToFront(second));
    EXPECT_TRUE(client.Log().WaitForFocus(second));
    // Already in front.
    EXPECT_TRUE(BringApplicationToFront(second));

    QStringList windows;
    GetProcessTopLevelWindows(client.ProcessId(), windows);
    EXPECT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows.contains(QString::number(first)));
    // The list still holds the two windows of the call before, so this also checks that old
    // entries are cleared when a process has no windows.
    GetProcessTopLevelWindows(client.ProcessId() + 100000, windows);
    EXPECT_TRUE(windows.isEmpty());
}

TEST_P(WindowSearchTest, AVanishedWindowCannotBeBroughtToTheFront) {
    TX11Window window = 0;
    {
        // The client lives only in this block, so its window is gone by the time the saved id is
        // used.
        TTestXClient client({QStringLiteral("normal:Short-lived")});
        ASSERT_TRUE(client.WaitReady());
        window = client.Window(QStringLiteral("Short-lived"));
    }
    EXPECT_FALSE(BringApplicationToFront(window));
    EXPECT_FALSE(BringApplicationToFront(0x7FFFFFF));
    EXPECT_EQ(SearchApplicationWindow(QStringLiteral("short"), {}).PerfectMatch, 0u);
}

TEST(WindowSearchWithoutServerTest, FindsNothing) {
    ::setenv("DISPLAY", ":65000", 1);
    // With no server to connect to, each call returns its empty result: 0, an empty list or false.
    EXPECT_EQ(SearchApplicationWindow(QStringLiteral("a"), QStringLiteral("b")).PerfectMatch, 0u);
    EXPECT_TRUE(VisibleApplicationWindows().empty());
    EXPECT_FALSE(BringApplicationToFront(1));
    ::unsetenv("DISPLAY");
}

// A minimised window counts as visible and is restored when brought to the front; that takes a window manager.
TEST(WindowSearchMinimisedTest, AMinimisedWindowIsFoundAndRestored) {
    TTestXDisplay display(true);
    ASSERT_TRUE(display.Started());
    TTestXClient client({QStringLiteral("normal:Awake"), QStringLiteral("minimised:Sleeper")});
    ASSERT_TRUE(client.WaitReady());
    const TX11Window sleeper = client.Window(QStringLiteral("Sleeper"));
    // The window manager takes a moment to show it as minimised.
    TApplicationSearchRecord record;
    // Each try overwrites the record declared outside, so the last result can be checked after the
    // wait. If time runs out, PerfectMatch is still 0 and the assertion below fails.
    PollUntil(
        [&] {
            record = SearchApplicationWindow(QStringLiteral("sleeper"), {});
            return record.PerfectMatch != 0;
        },
        QDeadlineTimer(TestMs(10000)));
    ASSERT_EQ(record.PerfectMatch, sleeper);
    ASSERT_TRUE(BringApplicationToFront(sleeper));
    TX11Connection connection;
    ASSERT_TRUE(connection.IsOpen());
    const TX11Atom wmState = connection.InternAtom("WM_STATE");
    const auto state = connection.ListProperty(sleeper, wmState, wmState, 1);
    // The property may be missing or have no items, and both must be ruled out before its first
    // item is read.
    ASSERT_TRUE(state && !state->empty());
    EXPECT_EQ((*state)[0], 1u); // NormalState
    EXPECT_TRUE(client.Log().WaitForFocus(sleeper));
}

} // namespace
