/*
 * Tests how desktop entry text is read and how running programs are matched to app ids.
 * DesktopEntry::parse reads one entry's text, application() turns it into an AppEntry, and
 * program() and arguments() split an Exec line on their own. FakeAppDirectory resolves window
 * hints against a list set in the test. XdgAppDirectoryTest points both XDG data variables into a
 * temporary folder, so XdgAppDirectory sees only the files a test writes; each directory is built
 * only after those files exist.
 */
#include "fakes/FakeAppDirectory.h"
#include "linux/DesktopEntry.h"
#include "linux/XdgAppDirectory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillon;
using platform::AppEntry;
using platform::AppHints;
using platform::linux_::DesktopEntry;

namespace {

TEST(DesktopEntry, ReadsTheDesktopEntryGroupOnly)
{
    // The text ends with a second group, a desktop action with its own Name and Exec, which must
    // be ignored; the Comment value holds the escapes for newline, space and tab.
    const auto entry = DesktopEntry::parse("# comment\n"
                                           "[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Files\n"
                                           "Name[de]=Dateien\n"
                                           "Exec=env GTK_THEME=Adwaita:dark /usr/bin/nautilus --new-window %U\n"
                                           "Icon=org.gnome.Nautilus\n"
                                           "Comment=Line\\none\\sand\\ttab\n"
                                           "NoDisplay=true\n"
                                           "MimeType=inode/directory;application/x-7z-compressed;\n"
                                           "[Desktop Action new-window]\n"
                                           "Name=New Window\n"
                                           "Exec=nautilus --new-window\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Name"), "Files");
    EXPECT_EQ(entry->value("Comment"), "Line\none and\ttab");
    // The app id and the file path are both passed in here rather than taken from the text.
    const auto app = entry->application("org.gnome.Nautilus", "/x.desktop");
    ASSERT_TRUE(app);
    // The executable comes from Exec: env and its VAR=value assignment are skipped, the directory
    // is dropped, and so is the %U field code.
    EXPECT_EQ(app->executable, "nautilus");
    // NoDisplay=true is what makes the entry absent from menus.
    EXPECT_FALSE(app->shownInMenus);
    // The trailing semicolon of MimeType yields no empty item.
    EXPECT_EQ(app->mimeTypes, QStringList({"inode/directory", "application/x-7z-compressed"}));
    EXPECT_EQ(app->name, "Files") << "the action's Name must not win";

    // Text with no Desktop Entry group gives no entry at all.
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n"));
    // These two rows dereference parse's result directly, so each relies on parse succeeding; only
    // application() is expected to fail, for a Type other than Application and for Hidden=true.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nName=x\n")->application("x", ""));
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\nHidden=true\n")->application("x", ""));
}

TEST(DesktopEntry, ProgramOfAnExecLine)
{
    // The program is the last path part of the first word once any env, its options and its
    // assignments are passed over; quotes keep a path with spaces whole, and an empty line gives
    // an empty program.
    const std::pair<QString, QString> rows[] = {
        {"xterm", "xterm"},
        {"/usr/bin/firefox-esr %u", "firefox-esr"},
        {"\"/opt/My App/bin/my app\" --flag", "my app"},
        {"env A=1 B=2 code --new", "code"},
        {"/usr/bin/env -u X app", "app"},
        {"", ""},
    };
    for (const auto& [exec, program] : rows)
        EXPECT_EQ(DesktopEntry::program(exec), program) << exec.toStdString();
}

TEST(DesktopEntry, ArgumentsOfAnExecLineWithoutFieldCodesOrAShell)
{
    // Field codes such as %u and %F are dropped and %% becomes a single %; quotes group words and
    // backslash-escaped quotes survive inside them; shell characters such as ; stay plain words.
    // An unbalanced quote, a line of only field codes, or an empty line give nullopt.
    const std::pair<QString, std::optional<QStringList>> rows[] = {
        {"xterm", QStringList{"xterm"}},
        {"/usr/bin/firefox-esr %u --new-window", QStringList{"/usr/bin/firefox-esr", "--new-window"}},
        {"\"/opt/My App/bin/my app\" --name \"a \\\"b\\\"\" %F", QStringList{"/opt/My App/bin/my app", "--name", "a \"b\""}},
        {"app --rate 50%% ; rm -rf x", QStringList{"app", "--rate", "50%", ";", "rm", "-rf", "x"}},
        {"app \"unbalanced", std::nullopt},
        {"%U %f", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exec, arguments] : rows)
        EXPECT_EQ(DesktopEntry::arguments(exec), arguments) << exec.toStdString();
}

// Builds a minimal AppEntry whose name is its id, with no window class and shown in menus unless
// told otherwise.
AppEntry entry(const QString& id, const QString& exec, const QString& wmClass = {}, bool shown = true)
{
    AppEntry e;
    e.appId = id;
    e.name = id;
    e.executable = exec;
    e.startupWMClass = wmClass;
    e.shownInMenus = shown;
    return e;
}

TEST(AppDirectory, IdentifiesProgramsByTheirWindowsAndExecutable)
{
    fakes::FakeAppDirectory directory;
    // Two pairs of entries share an executable and class, one pair shown in menus and one pair
    // not, to test which entry wins.
    directory.list = {
        entry("debian-uxterm", "uxterm", "UXTerm"),
        entry("debian-xterm", "xterm"),
        entry("org.gnome.Nautilus", "nautilus"),
        entry("firefox-esr", "firefox-esr", "firefox-esr"),
        entry("org.kde.konsole", "konsole"),
        entry("code", "code", "Code"),
        entry("code-url-handler", "code", "Code", false),
        entry("gimp-helper", "gimp", {}, false),
        entry("gimp", "gimp"),
    };
    struct Row {
        const char* name;
        // Rows fill AppHints by position: first an application id, then a desktop file path, then
        // two window-class strings, and last the executable.
        AppHints hints;
        QString appId;
    };
    // The expected winners show the order of matching. A known application id wins, then the
    // desktop file's base name, then StartupWMClass against the class, then the class as the last
    // dotted part of an id. Among entries sharing a class or an executable, the one shown in menus
    // wins. An unknown application id falls through to the other hints. With nothing matched the
    // executable is returned, and with no executable the class.
    const Row rows[] = {
        {"xterm says XTerm, runs xterm", {{}, {}, "xterm", "XTerm", "xterm"}, "debian-xterm"},
        {"uxterm's class", {{}, {}, "xterm", "UXTerm", "xterm"}, "debian-uxterm"},
        {"GTK application id", {"org.gnome.Nautilus", {}, "org.gnome.Nautilus", "Org.gnome.Nautilus", "nautilus"},
         "org.gnome.Nautilus"},
        {"KDE desktop file", {{}, "/usr/share/applications/org.kde.konsole.desktop", "konsole", "konsole", "konsole"},
         "org.kde.konsole"},
        {"StartupWMClass", {{}, {}, "Navigator", "firefox-esr", "firefox-esr"}, "firefox-esr"},
        {"class as the last part of the id", {{}, {}, "nautilus", "Nautilus", "unknown"}, "org.gnome.Nautilus"},
        {"menu entry beats a hidden one", {{}, {}, "code", "Code", "code"}, "code"},
        {"menu entry beats a hidden one by executable", {{}, {}, "gimp-2.10", "Gimp-2.10", "gimp"}, "gimp"},
        {"unknown GTK id falls through", {"org.example.Gone", {}, "xterm", "XTerm", "xterm"}, "debian-xterm"},
        {"nothing matches: the executable", {{}, {}, "tool", "Tool", "mytool"}, "mytool"},
        {"nothing at all: the class", {{}, {}, "tool", "Tool", {}}, "Tool"},
    };
    // Every row is resolved against the same directory, so a row relies only on the list and its
    // own hints.
    for (const Row& row : rows)
        EXPECT_EQ(directory.appId(row.hints), row.appId) << row.name;
}

class XdgAppDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are saved before being changed so that TearDown can put them back for the
        // tests that follow.
        m_saved = qgetenv("XDG_DATA_HOME");
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        // The user folder is home and the only system folder is system, both inside the temporary
        // folder.
        qputenv("XDG_DATA_HOME", (home.path() + "/home").toUtf8());
        qputenv("XDG_DATA_DIRS", (home.path() + "/system").toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_saved);
        qputenv("XDG_DATA_DIRS", m_savedDirs);
    }
    // ASSERT_TRUE in this void helper returns only from the helper, so a failed open marks the
    // test failed while the calling test goes on.
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = home.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The temporary folder and everything written into it are removed when the fixture is
    // destroyed.
    QTemporaryDir home;

private:
    QByteArray m_saved, m_savedDirs;
};

TEST_F(XdgAppDirectoryTest, UserEntriesWinAndSubfoldersMakeDashedIds)
{
    // The system folder holds three entries, one in the kde4 subfolder; the user folder overrides
    // editor with a new name and debian-xterm with a hidden entry.
    write("system/applications/debian-xterm.desktop", "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n");
    write("system/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=edit\n");
    write("system/applications/kde4/okular.desktop", "[Desktop Entry]\nType=Application\nName=Okular\nExec=okular\n");
    write("home/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\nExec=edit\n");
    write("home/applications/debian-xterm.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    platform::linux_::XdgAppDirectory directory;
    EXPECT_EQ(directory.entry("editor")->name, "My Editor");
    EXPECT_FALSE(directory.entry("debian-xterm")) << "a hidden user entry removes the system one";
    // The subfolder file kde4/okular.desktop is expected under the id kde4-okular.
    EXPECT_EQ(directory.entry("kde4-okular")->executable, "okular");
    // Two entries remain, editor and kde4-okular, because the hidden user entry takes debian-xterm
    // away.
    EXPECT_EQ(directory.entries().size(), 2u);
}

TEST_F(XdgAppDirectoryTest, APickedFileIsNamedByItsPlaceAndMustBeAnApplication)
{
    write("home/applications/tools/kiwi.desktop", "[Desktop Entry]\nType=Application\nName=Kiwi\nExec=kiwi\n");
    write("elsewhere/org.pear.Pear.desktop", "[Desktop Entry]\nType=Application\nName=Pear\nExec=pear\n");
    write("elsewhere/site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    write("elsewhere/gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write("elsewhere/notes.txt", "[Desktop Entry]\nType=Application\nName=Notes\n");
    platform::linux_::XdgAppDirectory directory;
    EXPECT_EQ(directory.userApplicationsFolder(), home.path() + "/home/applications");
    struct Row {
        QString file;
        std::optional<QString> appId;
    };
    // Inside the user applications folder, the id is the path below that folder with slashes
    // turned into dashes, even through a .. step. Elsewhere it is the file's base name. A Link
    // entry, a hidden entry, a file without .desktop, a missing file and a folder all give
    // nothing.
    const Row rows[] = {
        {"home/applications/tools/kiwi.desktop", "tools-kiwi"},
        {"home/applications/../applications/tools/kiwi.desktop", "tools-kiwi"},
        {"elsewhere/org.pear.Pear.desktop", "org.pear.Pear"},
        {"elsewhere/site.desktop", std::nullopt},
        {"elsewhere/gone.desktop", std::nullopt},
        {"elsewhere/notes.txt", std::nullopt},
        {"elsewhere/missing.desktop", std::nullopt},
        {"elsewhere", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto entry = directory.entryAt(home.path() + "/" + row.file);
        // The entry is mapped to an optional id so that "no entry" compares directly against
        // nullopt.
        EXPECT_EQ(entry ? std::optional(entry->appId) : std::nullopt, row.appId) << row.file.toStdString();
    }
}

} // namespace
TEST(AppDirectory, ProgramNameIsTheScriptOfAnInterpreter)
{
    struct Row {
        QString executable;
        QStringList arguments;
        QString program;
    };
    // For an interpreter, the program is the base name of the first argument after its options,
    // and a versioned name such as python3.11 still counts. The -c and -m options, or no script at
    // all, give an empty name. A name that merely begins like an interpreter's keeps its own
    // executable.
    const Row rows[] = {
        {"xterm", {"xterm", "-e", "top"}, "xterm"},
        {"python3.11", {"/usr/bin/python3", "-u", "/home/me/bin/clock.py", "--big"}, "clock.py"},
        {"perl", {"perl", "tool.pl"}, "tool.pl"},
        {"node", {"node", "server.js"}, "server.js"},
        {"python3.11", {"python3", "-c", "import gi"}, ""},
        {"python3", {"python3", "-m", "http.server"}, ""},
        {"python3", {"python3"}, ""},
        {"pythonista", {"pythonista", "x.py"}, "pythonista"}, // not an interpreter by name
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::AppDirectory::programName(row.executable, row.arguments), row.program)
            << row.arguments.join(' ').toStdString();
}
