/*
 * Checks through the process-wide log that a request id holds one message, that the latest one
 * wins, and that removal and copies behave independently.
 */
#include "zorb/core/ErrorMessageLog.h"

#include <gtest/gtest.h>

namespace {

TEST(ZorbErrorMessageLog, MessagesAreKeptPerRequestUntilRemoved)
{
    zorb::ErrorMessageLog& log = zorb::ErrorMessageLog::getInstance();
    EXPECT_EQ(&log, &zorb::ErrorMessageLog::getInstance());
    // The log outlives a single test and may already hold entries, so the counts below are
    // relative to this one.
    const size_t before = log.getNumMessages();

    log.logMessage(zorb::Value::MakeText("first"), 41);
    log.logMessage(zorb::Value::MakeText("later"), 41);
    log.logMessage(zorb::Value::MakeText("other"), 42);
    ASSERT_NE(log.getMessage(41), nullptr);
    EXPECT_EQ(log.getMessage(41)->AsText(), "later");
    EXPECT_EQ(log.getNumMessages(), before + 2);

    // A missing message changes nothing, not even the id's earlier message.
    log.logMessage(zorb::Value(), 41);
    EXPECT_EQ(log.getMessage(41)->AsText(), "later");
    EXPECT_EQ(log.getNumMessages(), before + 2);

    const zorb::Value all = log.getAllMessages();
    log.removeMessage(41);
    // The second removal finds no entry and must do no harm.
    log.removeMessage(41);
    EXPECT_EQ(log.getMessage(41), nullptr);
    // The copy handed out earlier keeps what it held.
    EXPECT_EQ(all.TextOf("41"), "later");
    log.removeMessage(42);
    // Both ids are gone again, so later tests find the log as this one did.
    EXPECT_EQ(log.getNumMessages(), before);
    EXPECT_EQ(log.getMessage(7), nullptr);
}

} // namespace
