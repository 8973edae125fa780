/*
 * Runs splitHostPort over a table of texts and checks either the host and port it returns or the
 * reason it gives for refusing. A row without a host expects no result at all, and its reason is
 * compared word for word, so a change of wording in the messages shows here too.
 */
#include "base/hostport.h"

#include <gtest/gtest.h>

using namespace guidepost;

namespace {

TEST(HostPort, SplitsNamesAddressesAndBracketedV6)
{
    const struct
    {
        const char *text;
        quint16 defaultPort;
        bool zeroAllowed;
        const char *host; // nullptr: refused
        quint16 port;
        const char *why;
    } cases[] = {
        {"127.0.0.1:8001", 0, false, "127.0.0.1", 8001, ""},
        {"rotate.aprs2.net", 14580, false, "rotate.aprs2.net", 14580, ""},
        {"[::1]:8073", 0, false, "::1", 8073, ""},
        {"[::1]", 8001, false, "::1", 8001, ""},
        {"::1:8073", 0, false, "::1", 8073, ""}, // the last colon
        {"127.0.0.1:0", 0, true, "127.0.0.1", 0, ""},
        {"127.0.0.1:65535", 0, false, "127.0.0.1", 65535, ""},
        {"127.0.0.1", 0, false, nullptr, 0, "no TCP port"},
        {":8073", 0, false, nullptr, 0, "no host"},
        {"", 8001, false, nullptr, 0, "no host"},
        {"[]:1", 0, false, nullptr, 0, "no host"},
        {"[::1", 0, false, nullptr, 0, "the IPv6 address has no closing \"]\""},
        {"[::1]x", 0, false, nullptr, 0, "expected \":PORT\" after the \"]\""},
        {"h:0", 0, false, nullptr, 0, "the TCP port 0 is out of range (1 to 65535)"},
        {"h:65536", 0, true, nullptr, 0, "the TCP port 65536 is out of range (0 to 65535)"},
        {"h:", 0, false, nullptr, 0, "the TCP port \"\" is not a number"},
        {"h:80a", 0, false, nullptr, 0, "the TCP port \"80a\" is not a number"},
    };
    for (const auto &c : cases) {
        QString why;
        const auto hp = splitHostPort(QString::fromLatin1(c.text), c.defaultPort, &why,
                                      c.zeroAllowed);
        // Ends the test at the first wrong outcome, so the branch below compares a host only where
        // the row has one.
        ASSERT_EQ(hp.has_value(), c.host != nullptr) << c.text << ": " << why.toStdString();
        if (hp) {
            EXPECT_EQ(hp->host, QString::fromLatin1(c.host)) << c.text;
            EXPECT_EQ(hp->port, c.port) << c.text;
        } else {
            EXPECT_EQ(why, QString::fromLatin1(c.why)) << c.text;
        }
    }
}

} // namespace
