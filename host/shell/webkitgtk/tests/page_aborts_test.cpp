/*
 * Tests the rules for aborts that a page asks for. takeRequestId reads and removes the request-id
 * header, abortNoticeId recognises a keyed abort notice, and PageAborts hands each watched id a
 * flag that abort sets. Calls follow the order watch, abort, release: an id can be watched only
 * once at a time, and release frees it for a new watch. An abort that arrives before its watch is
 * held for the next watch only, and just the most recent kMaxEarly of these are kept.
 */
#include "page_aborts.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/http/text.h"

namespace rules = orvane::shell::rules;
namespace http = orvane::http;

namespace {

// 64 characters, the length randomToken produces; the tests pass it as the expected request key.
const std::string kKey(64, 'k');

}  // namespace

// An id is read only when exactly one header carries it, it is non-empty, at most
// kMaxRequestIdLength long, and free of characters such as "/" and ".". One character over the
// limit is rejected.
TEST(PageAborts, RequestIdHeaderIsTakenOffAndReadOnlyWhenItIsOneValidId) {
  struct Case {
    const char* name;
    http::Headers headers;
    std::optional<std::string> id;
  } cases[] = {
      {"one id", {{"X-Orvane-Request-Id", "k3f9-12"}, {"Accept", "*/*"}}, "k3f9-12"},
      {"any letter case of the name", {{"x-orvane-request-id", "a1"}}, "a1"},
      {"none", {{"Accept", "*/*"}}, std::nullopt},
      {"two", {{"X-Orvane-Request-Id", "a1"}, {"X-Orvane-Request-Id", "a2"}}, std::nullopt},
      {"empty", {{"X-Orvane-Request-Id", ""}}, std::nullopt},
      {"too long", {{"X-Orvane-Request-Id", std::string(rules::kMaxRequestIdLength + 1, 'a')}}, std::nullopt},
      {"longest",
       {{"X-Orvane-Request-Id", std::string(rules::kMaxRequestIdLength, 'a')}},
       std::string(rules::kMaxRequestIdLength, 'a')},
      {"other characters", {{"X-Orvane-Request-Id", "a/../b"}}, std::nullopt},
  };
  for (auto& c : cases) {
    EXPECT_EQ(rules::takeRequestId(c.headers), c.id) << c.name;
    // Every header of that name must be gone afterwards, even in the cases where no id is
    // returned, such as two ids or an invalid one.
    for (const auto& h : c.headers) EXPECT_FALSE(http::equalsIgnoreCase(h.name, rules::kRequestIdHeader)) << c.name;
  }
}

// A notice needs POST, exactly the path /__orvane/abort, a key header equal to the expected key,
// and an id query that is the whole query: "id=r1&x=2" and an empty id both fail.
TEST(PageAborts, AbortNoticeNeedsPostTheAddressAndTheKey) {
  struct Case {
    const char* name;
    http::Request req;
    std::optional<std::string> id;
  } cases[] = {
      {"notice", {"POST", "/__orvane/abort?id=r1-5", {{"X-Orvane-Request-Key", kKey}}}, "r1-5"},
      {"without the key", {"POST", "/__orvane/abort?id=r1-5", {}}, std::nullopt},
      {"wrong key", {"POST", "/__orvane/abort?id=r1-5", {{"X-Orvane-Request-Key", kKey + "x"}}}, std::nullopt},
      {"GET", {"GET", "/__orvane/abort?id=r1-5", {{"X-Orvane-Request-Key", kKey}}}, std::nullopt},
      {"another path", {"POST", "/__orvane/abortx?id=r1", {{"X-Orvane-Request-Key", kKey}}}, std::nullopt},
      {"invalid id", {"POST", "/__orvane/abort?id=r1&x=2", {{"X-Orvane-Request-Key", kKey}}}, std::nullopt},
      {"no id", {"POST", "/__orvane/abort?id=", {{"X-Orvane-Request-Key", kKey}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::abortNoticeId(c.req, kKey), c.id) << c.name;
}

TEST(PageAborts, WatchedRequestsSeeTheirOwnAbortOnly) {
  rules::PageAborts aborts;
  auto one = aborts.watch("one");
  auto two = aborts.watch("two");
  ASSERT_TRUE(one && two);
  // Watching an id that is already watched returns nullptr instead of a second flag.
  EXPECT_EQ(aborts.watch("one"), nullptr) << "an id watched twice";
  aborts.abort("one");
  EXPECT_TRUE(one->load());
  EXPECT_FALSE(two->load());
  aborts.release("one");
  aborts.release("two");
  // After release the id can be watched again, and it gets a cleared flag.
  auto again = aborts.watch("two");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->load()) << "a released id starts clean";
}

TEST(PageAborts, AnAbortThatOvertakesItsRequestIsKeptBoundedAndUsedOnce) {
  rules::PageAborts aborts;
  // The early abort is stored, so the first watch gets a flag that is already set. Releasing that
  // watch uses the stored abort up.
  aborts.abort("early");
  auto flag = aborts.watch("early");
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->load());
  aborts.release("early");
  auto later = aborts.watch("early");
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->load()) << "an early abort counts for one request";
  aborts.release("early");

  aborts.abort("oldest");
  // kMaxEarly newer early aborts push "oldest" out of the store, so its later watch starts
  // cleared, while the newest stored abort still sets its flag.
  for (std::size_t i = 0; i < rules::PageAborts::kMaxEarly; ++i) aborts.abort("n" + std::to_string(i));
  auto oldest = aborts.watch("oldest");
  ASSERT_TRUE(oldest);
  EXPECT_FALSE(oldest->load()) << "only the most recent early aborts are kept";
  auto recent = aborts.watch("n" + std::to_string(rules::PageAborts::kMaxEarly - 1));
  ASSERT_TRUE(recent);
  EXPECT_TRUE(recent->load());
}
