// Version comparison, artifact selection, entry-name cleaning and the plan
// file format.
#include <gtest/gtest.h>

#include "update_internal.h"

namespace orvane::update {
namespace {

// The expected value 2 stands for an error. Leading zeros and a sign are accepted, so "-0.0.0"
// equals "0.0.0", but a negative part is not. Exactly three numeric parts are required. A 20-digit
// part is rejected, while 9223372036854775807 (the largest signed 64-bit value) still parses. The
// error names both inputs in argument order.
TEST(CompareClientVersions, OrdersNumericallyAndRejectsOtherForms) {
  struct Case {
    const char* a;
    const char* b;
    int want;  // 2 = error
  } cases[] = {
      {"0.0.2", "0.0.2", 0},
      {"0.0.2", "0.0.10", -1},
      {"0.1.0", "0.0.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"00.0.02", "0.0.2", 0},
      {"+1.0.0", "1.0.0", 0},
      {"-0.0.0", "0.0.0", 0},
      {"0.0.2", "v0.1.0", 2},
      {"0.0.2", "0.1", 2},
      {"0.0.2", "0.1.0.0", 2},
      {"0.0.2", "0.1.0-rc1", 2},
      {"0.0.2", "0.1.0+b", 2},
      {"0.0.2", "0. 1.0", 2},
      {"0.0.2", "0..0", 2},
      {"0.0.2", "0.-1.0", 2},
      {"0.0.2", "", 2},
      {"0.0.2", "99999999999999999999.0.0", 2},
      {"0.0.2", "9223372036854775807.0.0", -1},
      // Every part is read, even after an earlier one has decided.
      {"1.0.x", "0.0.0", 2},
  };
  for (const auto& c : cases) {
    // 7 is outside {-1, 0, 1}, so a comparison that never writes `got` cannot pass a case by
    // accident.
    int got = 7;
    std::string err = compareClientVersions(c.a, c.b, got);
    if (c.want == 2) {
      EXPECT_EQ(err, std::string("Client 版本格式非法: ") + c.a + " / " + c.b) << c.a << " vs " << c.b;
    } else {
      EXPECT_EQ(err, "") << c.a << " vs " << c.b;
      EXPECT_EQ(got, c.want) << c.a << " vs " << c.b;
    }
  }
}

// Filename and checksum are trimmed of white space, Unicode spaces included, and the checksum is
// lower-cased. The filename must be a bare name with no separators, no drive prefix, and not ".."
// or empty. A checksum of the wrong length (63 or 65) gets the field error, and 64 characters with
// a non-hex one get the SHA256 error.
TEST(SelectClientReleaseArtifact, ChecksNameAndChecksum) {
  const std::string hex(64, 'a');
  struct Case {
    std::string filename, sha256, want;
  } cases[] = {
      {"orvane-client.zip", hex, ""},
      {"  orvane-client.zip \t", " " + std::string(64, 'A') + " ", ""},        // trimmed, lower-cased
      {"\u3000orvane-client.zip\u00a0", std::string(64, 'a') + "\u2009", ""},  // Unicode white space too
      {"dir/orvane-client.zip", hex, "Client 发布制品字段非法"},
      {"dir\\orvane-client.zip", hex, "Client 发布制品字段非法"},
      {"orvane-client.zip/", hex, "Client 发布制品字段非法"},
      {"C:orvane-client.zip", hex, "Client 发布制品字段非法"},
      {"..", hex, "Client 发布制品字段非法"},
      {"", hex, "Client 发布制品字段非法"},
      {"orvane-client.zip", std::string(63, 'a'), "Client 发布制品字段非法"},
      {"orvane-client.zip", std::string(65, 'a'), "Client 发布制品字段非法"},
      {"orvane-client.zip", std::string(63, 'a') + "g", "Client 发布制品 SHA256 非法"},
  };
  for (const auto& c : cases) {
    ReleaseManifest m;
    m.artifacts = {{"linux", "amd64", c.filename, c.sha256}};
    ReleaseArtifact got;
    EXPECT_EQ(selectClientReleaseArtifactFor(m, "linux", "amd64", got), c.want) << c.filename << " " << c.sha256;
    if (c.want.empty()) {
      EXPECT_EQ(got.filename, "orvane-client.zip");
      EXPECT_EQ(got.sha256, hex);
      // Normalisation is written back into the manifest's own artifact, not only into `got`.
      EXPECT_EQ(m.artifacts[0].sha256, hex) << "normalised in place";
    }
  }
}

TEST(SelectClientReleaseArtifact, FirstMatchForThePlatformDecides) {
  const std::string hex(64, 'b');
  ReleaseManifest m;
  m.artifacts = {{"windows", "amd64", "w.zip", hex},
                 {"linux", "arm64", "a.zip", hex},
                 {"linux", "amd64", "bad/first.zip", hex},
                 {"linux", "amd64", "second.zip", hex}};
  ReleaseArtifact got;
  // The first linux/amd64 entry decides: its bad filename is returned, and the valid "second.zip"
  // after it is never tried.
  EXPECT_EQ(selectClientReleaseArtifactFor(m, "linux", "amd64", got), "Client 发布制品字段非法");

  ReleaseManifest none;
  // Platform matching is case-sensitive, so "Linux" does not count. The error names the wanted
  // os/arch pair.
  none.artifacts = {{"windows", "amd64", "w.zip", hex}, {"Linux", "amd64", "l.zip", hex}};
  EXPECT_EQ(selectClientReleaseArtifactFor(none, "linux", "amd64", got),
            "Client 发布目录缺少当前平台制品: linux/amd64");
}

// Both slash kinds are separators. Empty and "." parts are dropped, ".." removes the part before
// it, and a trailing slash is dropped. A result that is empty, climbs above the top, is absolute,
// or carries a drive prefix is rejected. The last case reduces to "C:" (li. is removed by .., and
// hb by the final ..) and is still refused.
TEST(CleanArchiveEntryName, RejectsNamesLeavingTheFolder) {
  struct Case {
    const char* name;
    const char* want;  // nullptr = rejected
  } cases[] = {
      {"orvane-client", "orvane-client"},
      {"lib/x.so", "lib/x.so"},
      {"lib\\x.so", "lib/x.so"},
      {"a//b/./c", "a/b/c"},
      {"a/../b", "b"},
      {"dir/", "dir"},
      {"..", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"./", nullptr},
      {"../evil", nullptr},
      {"..\\evil", nullptr},
      {"a/../../evil", nullptr},
      {"a\\..\\..\\evil", nullptr},
      {"/etc/passwd", nullptr},
      {"\\evil", nullptr},
      {"C:/evil", nullptr},
      {"c:\\evil", nullptr},
      {"C:evil", nullptr},
      {"li.\\..\\C:/hb\\..\\", nullptr},
  };
  for (const auto& c : cases) {
    auto got = cleanArchiveEntryName(c.name);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.name << " -> " << got.value_or("");
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, c.want) << c.name;
    }
  }
}

TEST(ClientUpdatePlan, WrittenCompactInKeyOrderAndReadBack) {
  ClientUpdatePlan plan{"/tmp/u/a.zip", 4242, "/opt/orvane/orvane-client", "/tmp/u", "0.0.3"};
  std::string json;
  ASSERT_EQ(encodeClientUpdatePlan(plan, json), "");
  // Keys come out in alphabetical order with no spaces, and parent_pid is written as a JSON
  // number.
  EXPECT_EQ(json, R"({"artifact_path":"/tmp/u/a.zip","parent_pid":4242,"target_path":"/opt/orvane/orvane-client",)"
                  R"("temp_dir":"/tmp/u","version":"0.0.3"})");
  ClientUpdatePlan back;
  ASSERT_EQ(decodeClientUpdatePlan(json, back), "");
  EXPECT_EQ(back.artifact_path, plan.artifact_path);
  EXPECT_EQ(back.parent_pid, 4242);
  EXPECT_EQ(back.target_path, plan.target_path);

  // A path that is not UTF-8 cannot be carried by the plan: an error, not a changed path.
  plan.target_path = "/opt/\xff/orvane-client";
  // Encoding fails instead of replacing the invalid byte, so a plan never carries a path other
  // than the one given.
  EXPECT_NE(encodeClientUpdatePlan(plan, json), "");
}

TEST(ClientUpdatePlan, ReaderRejectsWrongTypes) {
  ClientUpdatePlan p;
  // Decoding is strict about types: the pid must be an integer, paths must be strings, the top
  // level must be one object, and no text may follow it.
  EXPECT_NE(decodeClientUpdatePlan(R"({"parent_pid":"12"})", p), "");
  EXPECT_NE(decodeClientUpdatePlan(R"({"parent_pid":1.5})", p), "");
  EXPECT_NE(decodeClientUpdatePlan(R"({"target_path":7})", p), "");
  EXPECT_NE(decodeClientUpdatePlan(R"({} trailing)", p), "");
  EXPECT_NE(decodeClientUpdatePlan("[]", p), "");
  // Nulls decode without error and leave the fields unset. Only the separate validation step
  // rejects the resulting plan, so callers need both steps.
  EXPECT_EQ(decodeClientUpdatePlan(R"({"parent_pid":null,"version":null})", p), "");
  EXPECT_EQ(validateClientUpdatePlan(p), "Client 升级计划字段非法");
}

}  // namespace
}  // namespace orvane::update
