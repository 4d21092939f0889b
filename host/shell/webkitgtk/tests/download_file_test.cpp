/*
 * Tests the two sources of a download's file name, the Content-Disposition header and the request
 * target, and DownloadFileWriter. The writer takes an answer through start, write and finish, and
 * keeps a file only when a successful answer reaches finish. Each writer test works in a fresh
 * directory made by mkdtemp, which TearDown removes whole, so file counts start at zero.
 */
#include "download_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using orvane::shell::contentDispositionFileName;
using orvane::shell::DownloadFileWriter;
using orvane::shell::targetFileName;

// The cases cover quoted names with escaped quotes and semicolons, and a starred name in a UTF-8
// charset (in any letter case) winning over a plain filename. A starred name in another charset
// falls back to the plain one. Values with no filename parameter give an empty name, and traversal
// names are passed through unchanged at this stage.
TEST(DownloadNames, ContentDisposition) {
  struct Case {
    const char* value;
    const char* name;
  } cases[] = {
      {R"(attachment; filename="report.txt")", "report.txt"},
      {"attachment; filename=plain.csv", "plain.csv"},
      {"attachment;filename=tight.csv;size=3", "tight.csv"},
      {R"(attachment; filename="semi;colon \"q\".txt"; x=1)", "semi;colon \"q\".txt"},
      {"attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt; filename=\"fallback.txt\"",
       "\xE6\x8A\xA5\xE5\x91\x8A.txt"},
      {"attachment; FILENAME*=utf-8'en'a%20b.txt", "a b.txt"},
      {"attachment; filename*=ISO-8859-1''caf%E9.txt; filename=cafe.txt", "cafe.txt"},
      {R"(attachment; filename="../../etc/passwd")", "../../etc/passwd"},  // cleaned later
      {"attachment", ""},
      {"inline; name=x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(contentDispositionFileName(c.value), c.name) << c.value;
}

// The query and fragment are dropped and the last path segment is percent-decoded, so "a%20b.txt"
// becomes "a b.txt". A trailing slash leaves an empty name.
TEST(DownloadNames, FromTarget) {
  EXPECT_EQ(targetFileName("/api/v1/files/a%20b.txt?x=1#f"), "a b.txt");
  EXPECT_EQ(targetFileName("/download/workspace"), "workspace");
  EXPECT_EQ(targetFileName("/api/v1/files/"), "");
}

class DownloadFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six Xs in place, so the pattern must be a writable array. If creation
    // fails, the ASSERT stops the test before dir is used.
    char pattern[] = "/tmp/orvane-download-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts the entries directly inside dir, so a test can show that no partial or extra file was
  // left.
  std::size_t files() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

  std::string dir;
};

// "../report.txt" is cut down to report.txt. Because that file exists, " (1)" goes before the
// extension and the older file keeps its content. savedPath stays empty until finish.
TEST_F(DownloadFileWriterTest, SavesUnderTheAnswersNameWithoutReplacing) {
  std::ofstream(dir + "/report.txt") << "older";
  DownloadFileWriter writer(dir, "fallback");
  writer.start(200, {{"content-disposition", R"(attachment; filename="../report.txt")"}});
  ASSERT_TRUE(writer.write("new ", 4));
  ASSERT_TRUE(writer.write("body", 4));
  EXPECT_EQ(writer.savedPath(), "");  // not complete yet
  writer.finish();
  EXPECT_EQ(writer.savedPath(), dir + "/report (1).txt");
  EXPECT_EQ(read(dir + "/report (1).txt"), "new body");
  EXPECT_EQ(read(dir + "/report.txt"), "older");
}

TEST_F(DownloadFileWriterTest, FallbackNameWhenTheAnswerGivesNone) {
  DownloadFileWriter writer(dir, "data.csv");
  writer.start(200, {{"Content-Type", "text/csv"}});
  ASSERT_TRUE(writer.write("a,b", 3));
  writer.finish();
  EXPECT_EQ(read(dir + "/data.csv"), "a,b");
}

// A 404 makes write return false, and finish then saves nothing. A writer destroyed after writing
// but without finish also leaves nothing behind, so the directory ends empty.
TEST_F(DownloadFileWriterTest, FailedOrUnfinishedAnswersLeaveNoFile) {
  {
    DownloadFileWriter notFound(dir, "x.txt");
    notFound.start(404, {{"Content-Disposition", "attachment; filename=x.txt"}});
    EXPECT_FALSE(notFound.write("nope", 4));
    notFound.finish();
    EXPECT_EQ(notFound.savedPath(), "");
  }
  {
    DownloadFileWriter cut(dir, "y.txt");
    cut.start(200, {});
    ASSERT_TRUE(cut.write("partial", 7));
    // the handler returns without finish(): the server broke off
  }
  EXPECT_EQ(files(), 0u);
}
