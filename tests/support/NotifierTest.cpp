/*
 * Checks Notifier against the fake platform. A post asks the fake's notifications for
 * authorization, runs on the fake queue, and ends up in the fake's posts list, shown map or
 * removals list, which the tests read back. Posting needs a granted status, no request error and
 * an application id, and a failed request is written to the fake's log. postTransient shows a
 * notification under an identifier and removes that identifier once its seconds have passed, timed
 * by advancing the fake queue's clock. A last test checks that Updater gives no controller whether
 * or not the build carries an update key.
 */
#include "support/Notifier.h"
#include "fakes/FakePlatform.h"
#include "support/Updater.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Each test gets a fresh fake platform. notifications is declared after fake so that it binds to a
// member that is already constructed.
class NotifierTest : public ::testing::Test {
protected:
    fakes::FakePlatform fake;
    fakes::FakeUserNotifications& notifications = fake.notifications;
};

TEST_F(NotifierTest, PostsOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        platform::NotificationStatus status;
        std::optional<QString> error;
        bool posted;
    };
    // The failed row keeps the granted status but sets a request error, so the error alone is what
    // stops the post.
    const Case cases[] = {
        {"granted", platform::NotificationStatus::granted, std::nullopt, true},
        {"denied", platform::NotificationStatus::denied, std::nullopt, false},
        {"failed", platform::NotificationStatus::granted, QStringLiteral("no session bus"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives across all rows of this test, so the posts from earlier rows are cleared
        // first.
        notifications.posts.clear();
        notifications.currentStatus = c.status;
        notifications.requestError = c.error;
        Notifier::post("accessibility-lost", "Accessibility lost", "Quillon can no longer read keys.");
        // Draining runs the queued authorization request and the post, so the count below sees
        // their effect.
        fake.queue.drain();
        ASSERT_EQ(notifications.posts.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(notifications.posts[0].identifier, "accessibility-lost");
            EXPECT_EQ(notifications.posts[0].title, "Accessibility lost");
            EXPECT_EQ(notifications.posts[0].body, "Quillon can no longer read keys.");
        }
    }
    // This is checked after the loop; of the three rows, only the failed row supplies the error
    // text that is logged.
    EXPECT_TRUE(fake.log.contains("Notification authorization failed: no session bus"));
}

TEST_F(NotifierTest, NothingIsPostedWithoutAnApplicationId)
{
    // With the application id cleared, neither call requests authorization or shows anything, even
    // after the transient's 30 seconds have passed.
    fake.build.appId.clear();
    Notifier::post("spaces-api-unavailable", "t", "b");
    Notifier::postTransient("awake-ended", "t", "b", 30);
    fake.queue.advance(31);
    EXPECT_EQ(notifications.requests, 0);
    EXPECT_TRUE(notifications.shown.isEmpty());
}

TEST_F(NotifierTest, TransientNotificationGoesAfterItsLifetime)
{
    Notifier::postTransient("awake-ended", "Keep-awake ended", "first", 30);
    fake.queue.advance(10);
    // This replaces the first notification under the same identifier at t=10, so its own removal
    // falls due at t=40. The first removal is still due at t=30.
    Notifier::postTransient("awake-ended", "Keep-awake ended", "second", 30);
    fake.queue.advance(1);
    ASSERT_TRUE(notifications.shown.contains("awake-ended"));
    EXPECT_EQ(notifications.shown["awake-ended"].body, "second");

    // The first removal takes away the replacement too; the second finds nothing.
    fake.queue.advance(18.5);
    EXPECT_TRUE(notifications.shown.contains("awake-ended"));
    // At t=30 the first removal runs and takes away "second", even though that notification was
    // posted later.
    fake.queue.advance(0.5);
    EXPECT_FALSE(notifications.shown.contains("awake-ended"));
    fake.queue.advance(10);
    // At t=40 the second removal runs as well; both removals are recorded even though the second
    // found nothing shown.
    EXPECT_EQ(notifications.removals, (QStringList{"awake-ended", "awake-ended"}));
}

// The fake must be alive for both Updater calls so that they see its build settings. Setting a
// non-empty updateKey still leaves the controller null.
TEST(Updater, NoControllerWithOrWithoutAKey)
{
    fakes::FakePlatform fake;
    EXPECT_EQ(Updater().controller(), nullptr);
    fake.build.updateKey = QStringLiteral("pfYqC1WfCUM5kG1bGm0n2hSO");
    EXPECT_EQ(Updater().controller(), nullptr);
}

} // namespace
