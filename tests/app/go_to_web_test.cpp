/*
 * Checks the way from a desktop entry's Exec line to a started browser. The line is split into
 * words, its field codes are replaced, and the address goes last. The link then hands program and
 * arguments to a launcher, replaced here by a recorder so that no browser starts. The lookup of
 * the default browser runs against files in a temporary folder.
 */
#include "app/go_to_web.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace pv {
namespace {

const QString kUrl = QStringLiteral("https://polyvane.example.org/");

TEST(SplitExecTest, FollowsTheDesktopEntryQuoting) {
    EXPECT_EQ(SplitExec("firefox %u"), (QStringList{"firefox", "%u"}));
    EXPECT_EQ(SplitExec("  a   b  "), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitExec("\"/opt/My Browser/run\" --new-window %U"),
              (QStringList{"/opt/My Browser/run", "--new-window", "%U"}));
    // Inside quotes a backslash keeps the next character as it is, and an empty pair of quotes
    // still counts as an argument.
    EXPECT_EQ(SplitExec(R"(run "say \"hi\"" "back\\slash" "")"),
              (QStringList{"run", "say \"hi\"", "back\\slash", ""}));
    // An unclosed quote makes the whole line invalid, so not even the first word is returned.
    EXPECT_EQ(SplitExec("run \"unclosed"), QStringList{});
    EXPECT_EQ(SplitExec(""), QStringList{});
}

struct CommandCase {
    const char* exec;
    TBrowserState state;
    QStringList command;
};

class BrowserCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BrowserCommandTest, AddressIsTheLastArgument) {
    EXPECT_EQ(BrowserCommand(GetParam().exec, kUrl, GetParam().state), GetParam().command);
}

// With no usable program, as for an empty line, a broken quote or a lone %u, xdg-open takes over.
// The Chrome family gets --start-maximized right after the program, but only for gwMaximized. The
// codes %i, %c and %k are dropped, and %% becomes a single %.
INSTANTIATE_TEST_SUITE_P(
    Entries, BrowserCommandTest,
    ::testing::Values(
        CommandCase{"", gwMaximized, {"xdg-open", kUrl}},
        CommandCase{"\"broken", gwMaximized, {"xdg-open", kUrl}},
        CommandCase{"%u", gwMaximized, {"xdg-open", kUrl}},
        CommandCase{"firefox %u", gwMaximized, {"firefox", kUrl}},
        CommandCase{
            "/usr/bin/chromium %U", gwMaximized, {"/usr/bin/chromium", "--start-maximized", kUrl}},
        CommandCase{"google-chrome-stable --incognito %U",
                    gwMaximized,
                    {"google-chrome-stable", "--start-maximized", "--incognito", kUrl}},
        CommandCase{"chromium %U", gwNormal, {"chromium", kUrl}},
        CommandCase{"epiphany --icon %i --class %c %k",
                    gwMaximized,
                    {"epiphany", "--icon", "--class", kUrl}},
        CommandCase{"run --rate=50%% %u", gwNormal, {"run", "--rate=50%", kUrl}}));

struct Launch {
    QString program;
    QStringList arguments;
};

TEST(GoToWebTest, StartsTheBrowserWithTheAddressEachTime) {
    std::vector<Launch> launches;
    TGoToWeb link;
    link.Url = kUrl;
    link.DefaultBrowserExec = [] { return QStringLiteral("chromium %U"); };
    link.Launcher = [&](const QString& program, const QStringList& arguments) {
        launches.push_back({program, arguments});
        return true;
    };
    EXPECT_TRUE(link.Execute());
    // The second call must start the browser again; nothing may be remembered from the first.
    EXPECT_TRUE(link.Execute());
    ASSERT_EQ(launches.size(), 2u);
    for (const Launch& l : launches) {
        EXPECT_EQ(l.program, "chromium");
        EXPECT_EQ(l.arguments, (QStringList{"--start-maximized", kUrl}));
    }
}

TEST(GoToWebTest, FallsBackToTheDesktopOpenerAndReportsFailure) {
    std::vector<Launch> launches;
    TGoToWeb link;
    link.Url = kUrl;
    link.DefaultBrowserExec = [] { return QStringLiteral("missing-browser %u"); };
    link.Launcher = [&](const QString& program, const QStringList& arguments) {
        launches.push_back({program, arguments});
        // Each start fails, so the browser found is tried first, then xdg-open, and Execute
        // returns false only after both.
        return false;
    };
    EXPECT_FALSE(link.Execute());
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "missing-browser");
    EXPECT_EQ(launches[1].program, "xdg-open");
    EXPECT_EQ(launches[1].arguments, QStringList{kUrl});
}

TEST(FindDefaultBrowserExecTest, ReadsTheHttpsHandlerOfMimeappsList) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray config = (home.path() + "/config").toLocal8Bit();
    const QByteArray data = (home.path() + "/data").toLocal8Bit();
    // All four variables are set before the lookup, and the system-wide ones name folders that do
    // not exist, so the settings of the machine running the test cannot leak in.
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_CONFIG_DIRS", config + "/none");
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_DATA_DIRS", data + "/none");
    QDir().mkpath(config);
    QDir().mkpath(data + "/applications");
    // Each temporary stream closes at the end of its statement, so the file is complete before it
    // is read. The entry under Added Associations must be ignored, and missing.desktop, which has
    // no file, is passed over for web.desktop.
    std::ofstream(config.toStdString() + "/mimeapps.list")
        << "[Added Associations]\nx-scheme-handler/https=other.desktop;\n"
        << "[Default Applications]\nx-scheme-handler/https=missing.desktop;web.desktop;\n";
    std::ofstream(data.toStdString() + "/applications/web.desktop")
        << "[Desktop Entry]\nName=Web\n[Desktop Action new]\nExec=wrong\n";
    EXPECT_EQ(FindDefaultBrowserExec(), ""); // no Exec in the Desktop Entry group
    // Now the main group has its own Exec, which must win over the one of the action group below
    // it.
    std::ofstream(data.toStdString() + "/applications/web.desktop")
        << "[Desktop Entry]\nName=Web\nExec=web-browser --new %u\n[Desktop Action "
           "new]\nExec=wrong\n";
    EXPECT_EQ(FindDefaultBrowserExec(), "web-browser --new %u");
}

} // namespace
} // namespace pv
