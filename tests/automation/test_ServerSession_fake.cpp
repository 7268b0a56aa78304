// The server session of a run: when a server is created, configured, told to quit or only
// released, for Microsoft Word and for Kingsoft WPS.

#include "automation/ServerSession.h"
#include "fake/FakeFactory.h"

#include <gtest/gtest.h>

namespace tobrane::automation {
namespace {

using fake::FakeFactory;

TEST(ServerSession, CreatesOnDemandAndKeepsTheServer) {
    FakeFactory factory;
    ServerSession session(factory, ServerKind::Word);
    EXPECT_EQ(factory.Created(), 0);
    Application* first = session.App();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(session.App(), first);
    EXPECT_EQ(factory.Created(), 1);
    EXPECT_EQ(factory.Log().Count(QStringLiteral("Application.SetAutomationSecurity")), 1);
}

// Renew and End quit the server only for Word; Discard quits it for both, since a lost server's
// backend cleans up its process on Quit.
TEST(ServerSession, QuitsOnlyWhereTheServerKindAllows) {
    const struct {
        ServerKind kind;
        int quitsAfterRenew;
        int quitsAfterDiscard;
        int quitsAfterEnd;
    } cases[] = {
        {ServerKind::Word, 1, 2, 3},
        {ServerKind::Wps, 0, 1, 1},
    };
    for (const auto& c : cases) {
        FakeFactory factory;
        {
            ServerSession session(factory, c.kind);
            EXPECT_EQ(session.IsWps(), c.kind == ServerKind::Wps);
            ASSERT_NE(session.App(), nullptr);
            ASSERT_NE(session.Renew(), nullptr);
            EXPECT_EQ(factory.Created(), 2);
            EXPECT_EQ(factory.Quit(), c.quitsAfterRenew);
            session.Discard();
            EXPECT_EQ(factory.Quit(), c.quitsAfterDiscard);
            ASSERT_NE(session.App(), nullptr);
            EXPECT_EQ(factory.Created(), 3);
            session.End();
            EXPECT_EQ(factory.Quit(), c.quitsAfterEnd);
            session.End();  // nothing left to end
            EXPECT_EQ(factory.Quit(), c.quitsAfterEnd);
        }
        // Going out of scope ends nothing more.
        EXPECT_EQ(factory.Quit(), c.quitsAfterEnd);
    }
}

TEST(ServerSession, EndsTheServerWhenItGoesOutOfScope) {
    FakeFactory factory;
    {
        ServerSession session(factory, ServerKind::Word);
        session.App();
    }
    EXPECT_EQ(factory.ServersRunning(), 0);
}

TEST(ServerSession, NoServerGivesNullAndTheNextCallTriesAgain) {
    FakeFactory factory;
    factory.FailCreation(1);
    ServerSession session(factory, ServerKind::Word);
    EXPECT_EQ(session.App(), nullptr);
    EXPECT_NE(session.App(), nullptr);
    EXPECT_EQ(factory.Created(), 1);
}

// A server that cannot be configured stays current so that the run decides: Discard quits it.
TEST(ServerSession, AFailedSetUpIsThrownAndTheServerStaysCurrent) {
    FakeFactory factory;
    factory.Fail({.call = QStringLiteral("Application.SetDisplayAlerts"),
                  .kind = ErrorKind::CallFailed,
                  .occurrence = 1});
    ServerSession session(factory, ServerKind::Wps);
    EXPECT_THROW(session.App(), AutomationError);
    EXPECT_EQ(factory.ServersRunning(), 1);
    session.Discard();
    EXPECT_EQ(factory.ServersRunning(), 0);
    EXPECT_NE(session.App(), nullptr);
}

}  // namespace
}  // namespace tobrane::automation
