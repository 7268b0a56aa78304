/*
 * Drives MdlMain::Main over test doubles and checks what a start leaves behind: which window is
 * up, how many servers were created and ended, what was shown and what was written. Settings,
 * server paths and failure modes are put into the doubles before Main runs, and the outcome is
 * read from them afterwards. ServerIsWps is checked alone on pairs of paths, then through Main by
 * the server kind the windows end up with.
 */
#include "AppHarness.h"

#include "app/MdlMain.h"
#include "app/frmSplit.h"
#include "app/frmUnite.h"

#include <gtest/gtest.h>

#include <optional>

namespace tobrane::app {
namespace {

using test::AppHarness;
using test::StartupFactory;

// The merge window opens when the whole text reads as a number other than zero: "-1" and " 1" do.
// "0.0" is zero and "1x" is not a number, so both open the split window, as an absent value does.
TEST(MdlMainStart, StoredStartFormChoosesTheFirstWindow) {
    const struct {
        std::optional<const char*> stored;
        bool merge;
    } cases[] = {
        {std::nullopt, false}, {"0", false}, {"1", true},    {"0.0", false}, {"2", true},
        {"-1", true},          {" 1", true}, {"abc", false}, {"", false},    {"1x", false},
    };
    for (const auto& c : cases) {
        // A fresh harness for each case keeps the counts of 1 below from adding up across the
        // table.
        AppHarness h;
        if (c.stored) {
            h.settings.Set("StartForm", *c.stored);
        }
        const char* label = c.stored ? *c.stored : "(absent)";
        ASSERT_TRUE(MdlMain::Main(h.windows)) << label;
        if (c.merge) {
            ASSERT_NE(h.windows.Unite(), nullptr) << label;
            EXPECT_TRUE(h.windows.Unite()->isVisible()) << label;
            EXPECT_EQ(h.windows.Split(), nullptr) << label;
        } else {
            ASSERT_NE(h.windows.Split(), nullptr) << label;
            EXPECT_TRUE(h.windows.Split()->isVisible()) << label;
            EXPECT_EQ(h.windows.Unite(), nullptr) << label;
        }
        EXPECT_EQ(h.factory.created, 1);
        EXPECT_EQ(h.factory.quits, 1) << "the check server is ended again";
        EXPECT_TRUE(h.messages.shown.isEmpty());
        // Set above does not count as a write, so an empty list means that the start itself stored
        // nothing.
        EXPECT_TRUE(h.settings.writes.isEmpty());
    }
}

// Records whether the first window was already on screen when the message came.
class WatchingMessages : public test::MessageBoxDouble {
public:
    // Must be filled in before a message can come, since calling an empty std::function throws.
    std::function<bool()> windowVisible;
    // Stays empty if no message came, so the comparison with true fails for a missing message as
    // well as for a hidden window.
    std::optional<bool> visibleAtMessage;
    platform::MsgAnswer Show(const QString& text, platform::MsgIcon icon,
                             platform::MsgButtons buttons,
                             platform::MsgAnswer defaultButton) override {
        visibleAtMessage = windowVisible();
        return MessageBoxDouble::Show(text, icon, buttons, defaultButton);
    }
};

TEST(MdlMainStart, WithoutServerTheMessageThenTheEndWithoutWritingSettings) {
    for (auto mode : {StartupFactory::Mode::None, StartupFactory::Mode::Throws}) {
        for (const char* startForm : {"0", "1"}) {
            AppHarness h;
            WatchingMessages messages;
            // Put together by hand so that the watching message box replaces the harness's own,
            // while the other services still come from the harness.
            AppServices services{messages, h.dialogs, h.folders, h.urls, h.settings, h.factory};
            h.factory.mode = mode;
            h.settings.Set("StartForm", startForm);
            {
                // The inner block destroys the windows before the checks, so the expectations of
                // no quit and no written setting cover their destruction too.
                MainWindows windows(services, [&] { ++h.quits; });
                messages.windowVisible = [&] {
                    return (windows.Split() && windows.Split()->isVisible()) ||
                           (windows.Unite() && windows.Unite()->isVisible());
                };
                EXPECT_FALSE(MdlMain::Main(windows));
            }  // the program ends: its windows go without their close handling
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].text,
                      "本软件只能在安装了Microsoft Word（2000及以上版本）的系统中使用。\r\n"
                      "系统检测未发现安装了上述版本的Microsoft Word软件！");
            EXPECT_EQ(messages.shown[0].icon, platform::MsgIcon::Information);
            EXPECT_EQ(messages.shown[0].buttons, platform::MsgButtons::Ok);
            EXPECT_EQ(messages.visibleAtMessage, true) << "the window is shown first";
            EXPECT_TRUE(h.settings.writes.isEmpty());
            EXPECT_EQ(h.settings.Get("StartForm"), startForm);
            EXPECT_EQ(h.quits, 0);
        }
    }
}

// Case is ignored, and one matching path is enough. The name counts from the second character on:
// "xKINGSOFT" has it at index 1 and matches, "Kingsoft\\office6" has it at index 0 and does not.
TEST(ServerIsWps, KingsoftAfterTheFirstCharacterInEitherPath) {
    const struct {
        const char* startupPath;
        const char* path;
        bool wps;
    } cases[] = {
        {"", "C:\\Program Files\\KINGSOFT\\WPS Office", true},
        {"C:\\Users\\me\\AppData\\Roaming\\kingsoft\\office6\\startup", "", true},
        {"C:\\Program Files\\Microsoft Office\\STARTUP", "C:\\Program Files\\Microsoft Office",
         false},
        {"KingSoft\\startup", "Kingsoft\\office6", false},  // only at the very first character
        {"", "", false},
        {"/opt/kingsoft/wps-office", "", true},
        {"x", "xKINGSOFT", true},
        {"Kingsof", "KingSof t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MdlMain::ServerIsWps(c.startupPath, c.path), c.wps)
            << c.startupPath << " | " << c.path;
    }
}

TEST(MdlMainStart, TellsTheWindowsWhetherTheServerIsWpsAndIgnoresFailingReads) {
    const struct {
        const char* path;
        const char* startupPath;
        bool pathThrows;
        bool wps;
    } cases[] = {
        {"C:\\Program Files\\KINGSOFT\\WPS", "", false, true},
        {"/usr/lib/libreoffice/program", "", false, false},
        {"C:\\KINGSOFT", "", true, false},  // Path fails: read as empty
        {"", "D:\\WPS\\KingSoft\\startup", true, true},
        {"Kingsoft", "KingSoft", false, false},
    };
    for (const auto& c : cases) {
        AppHarness h;
        // Starts from the opposite kind, so the check passes only if Main really sets the value.
        h.windows.SetServer(c.wps ? automation::ServerKind::Word : automation::ServerKind::Wps);
        h.factory.path = c.path;
        h.factory.startupPath = c.startupPath;
        // A failing Path read must not end the start: the third case loses its match and gives
        // Word, while the fourth still finds WPS through the startup path.
        h.factory.pathThrows = c.pathThrows;
        EXPECT_TRUE(MdlMain::Main(h.windows));
        EXPECT_EQ(h.windows.Server(),
                  c.wps ? automation::ServerKind::Wps : automation::ServerKind::Word)
            << c.path << " | " << c.startupPath;
        EXPECT_EQ(h.factory.quits, 1);
    }
}

}  // namespace
}  // namespace tobrane::app
