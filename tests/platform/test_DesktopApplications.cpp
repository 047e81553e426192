/*
 * Checks which program DefaultApplicationProgram gives for a MIME type, in desktop trees that the
 * tests build themselves. Each test fills a TTestDesktop with programs, desktop entries and
 * mimeapps.list files and compares the result with a full program path, or with an empty string
 * where nothing can be started. The lookup goes from the type to a list, from there to an entry,
 * to its command and to an existing program, and the tests break this chain at different links.
 */
#include "../DesktopTestSupport.h"
#include "Unit_DesktopApplications.h"

#include <gtest/gtest.h>

namespace {

const QString cText = QStringLiteral("text/plain");

TEST(DesktopApplicationsTest, TheUsersDefaultEditorIsFoundOnPath) {
    TTestDesktop desktop;
    const QString editor = desktop.Program("bin/editor");
    // %U stands for arguments and is no part of the program. The semicolon in the next line ends
    // the list of identifiers and must not get in the way of the one before it.
    desktop.Entry("editor.desktop", "editor %U");
    desktop.DefaultTextEditor("editor.desktop;");
    EXPECT_EQ(DefaultApplicationProgram(cText), editor);
    EXPECT_EQ(DefaultApplicationProgram("text/html"), "");
}

// The steps build on one desktop: each supplies what the step before lacked and leaves something
// else wrong, so the order matters.
TEST(DesktopApplicationsTest, NothingToStartGivesNoProgram) {
    TTestDesktop desktop;
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "no lists at all";
    desktop.Program("bin/editor");
    desktop.Entry("editor.desktop", "editor %F");
    desktop.Write("config/mimeapps.list", "[Added Associations]\ntext/plain=editor.desktop\n");
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "an association is no default";
    desktop.DefaultTextEditor("gone.desktop");
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "an entry that is not installed";
    desktop.Entry("gone.desktop", "gone %F");
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "a program not on PATH";
    // By now editor.desktop and its program both exist, so the empty result rests on the form of
    // the identifier.
    desktop.DefaultTextEditor("../applications/editor.desktop");
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "an identifier with a path";
}

// Which list counts, and which of its entries: the first that can start, in the XDG order of the lists.
TEST(DesktopApplicationsTest, TheFirstEntryThatCanStartInTheFirstListThatHasOneWins) {
    const struct {
        const char* Case;
        const char* List;
        const char* Ids;
        const char* Desktop;
        const char* Expected;
    } cases[] = {
        {"the user's list", "config/mimeapps.list", "other.desktop", nullptr, "other"},
        {"the system's configuration", "etc/xdg/mimeapps.list", "other.desktop", nullptr, "other"},
        {"the user's data", "data/applications/mimeapps.list", "other.desktop", nullptr, "other"},
        {"the system's data", "usr/share/applications/mimeapps.list", "other.desktop", nullptr, "other"},
        {"missing, terminal and hidden entries are passed over", "config/mimeapps.list",
         "missing.desktop;console.desktop;hidden.desktop;other.desktop;", nullptr, "other"},
        {"the current desktop's own list", "config/kde-mimeapps.list", "other.desktop", "GNOME:KDE", "other"},
        {"another desktop's list does not count", "config/kde-mimeapps.list", "other.desktop", "GNOME", "editor"},
    };
    for (const auto& c : cases) {
        // A new desktop for each case, so that a list written for an earlier one cannot win.
        TTestDesktop desktop;
        desktop.Program("bin/editor");
        desktop.Program("bin/other");
        desktop.Entry("editor.desktop", "editor");
        desktop.Entry("other.desktop", "other %U");
        desktop.Entry("console.desktop", "other", "Terminal=true\n");
        desktop.Entry("hidden.desktop", "other", "Hidden=true\n");
        // Below every list of the cases, the system's names the editor.
        desktop.Write("usr/share/applications/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
        // The line under [Other Group] names the editor, so a reader that ignored groups would
        // give the wrong program. In the case of the system's data this is the same file as above,
        // and this text has to take its place.
        desktop.Write(c.List, QString("# comment\n[Other Group]\ntext/plain=editor.desktop\n[Default Applications]\n"
                                      "text/plain = ") +
                                  c.Ids + "\n");
        // The list's file name carries the desktop's name in lower case. With GNOME:KDE,
        // kde-mimeapps.list counts and gives other; with GNOME alone it is ignored and the
        // system's list gives editor.
        if (c.Desktop != nullptr)
            qputenv("XDG_CURRENT_DESKTOP", c.Desktop);
        EXPECT_EQ(DefaultApplicationProgram(cText), desktop.Path(QString("bin/") + c.Expected)) << c.Case;
    }
}

TEST(DesktopApplicationsTest, AQuotedProgramPathIsTakenWhole) {
    TTestDesktop desktop;
    const QString editor = desktop.Program("opt/My Editor/edit\"or");
    // The quote in the path is escaped twice: the file holds \\" which the entry's string rules
    // turn into \" and the command's quoting rules into a plain quote. The result ends at the
    // closing quote, so --new is left out.
    desktop.Entry("editor.desktop", "\"" + QString(editor).replace("\"", "\\\\\"") + "\" --new %F");
    desktop.DefaultTextEditor("editor.desktop");
    EXPECT_EQ(DefaultApplicationProgram(cText), editor);
    // \s becomes a blank before the command is split, so the blank lies inside the quotes and
    // stays part of the path.
    desktop.Entry("editor.desktop", QString(editor).replace(" ", "\\s").replace("\"", "\\\\\"").prepend('"') + "\"");
    EXPECT_EQ(DefaultApplicationProgram(cText), editor) << "a blank written as \\s";
    desktop.Entry("editor.desktop", "relative/edit %F");
    EXPECT_EQ(DefaultApplicationProgram(cText), "") << "a relative path is not looked up";
}

} // namespace
