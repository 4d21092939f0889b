// Unpacking release archives made with libzip, and finding the executable.
#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

using testing::ZipEntry;

// Each case gets its own temporary folder and staging folder, so files left by one case cannot
// pass or fail another. The first case puts a normal entry before the climbing one, so the refusal
// must still happen after an entry has been accepted.
TEST(ExtractClientUpdateZip, RejectsUnsafeEntries) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string want;
  } cases[] = {
      {"climbing with /", {{"orvane-client", "x"}, {"../evil", "x"}}, "Client 升级包包含非法路径"},
      {"climbing with \\", {{"..\\evil", "x"}}, "Client 升级包包含非法路径"},
      {"climbing from a folder", {{"lib/../../evil", "x"}}, "Client 升级包包含非法路径"},
      {"absolute", {{"/tmp/evil", "x"}}, "Client 升级包包含非法路径"},
      {"drive letter", {{"C:\\evil", "x"}}, "Client 升级包包含非法路径"},
      {"symbolic link", {{"link", "/etc/passwd", S_IFLNK | 0777}}, "Client 升级包不允许符号链接"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::writeZip(dir / "a.zip", c.entries);
    ASSERT_EQ(mkdir((dir / "staging").c_str(), 0700), 0);
    EXPECT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "staging"), c.want) << c.what;
    // A name that climbs one level out of staging would land at dir/evil, which makes this file
    // the check that nothing escaped.
    EXPECT_FALSE(testing::exists(dir / "evil")) << c.what;
    // A refused symbolic link must not be created at all, not even as a link that points
    // elsewhere.
    EXPECT_FALSE(testing::exists(dir / "staging/link")) << c.what;
  }
}

// Declared file modes are kept. Folders come out 0755 whether the archive declares them, like
// share/ with 0700, or only implies them, like share/doc. Backslashes in names act as folder
// separators.
TEST(ExtractClientUpdateZip, UnpacksFoldersAndPermissions) {
  testing::TempDir dir;
  testing::writeZip(dir / "a.zip", {{"orvane-client", "#!/bin/sh\n", S_IFREG | 0755},
                                    {"share/", "", S_IFDIR | 0700, true},
                                    {"share\\doc\\readme.txt", "hello", S_IFREG | 0640},
                                    {"lib/../notes.txt", "n", S_IFREG | 0600}});
  ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
  ASSERT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "s"), "");
  EXPECT_EQ(testing::readFile(dir / "s/orvane-client"), "#!/bin/sh\n");
  EXPECT_EQ(testing::fileMode(dir / "s/orvane-client"), 0755u);
  EXPECT_EQ(testing::readFile(dir / "s/share/doc/readme.txt"), "hello");
  EXPECT_EQ(testing::fileMode(dir / "s/share/doc/readme.txt"), 0640u);
  EXPECT_EQ(testing::fileMode(dir / "s/share"), 0755u);
  EXPECT_EQ(testing::fileMode(dir / "s/share/doc"), 0755u);
  // "lib/../notes.txt" cleans to "notes.txt", so it lands at the top level and lib is never
  // created.
  EXPECT_EQ(testing::readFile(dir / "s/notes.txt"), "n");
  EXPECT_FALSE(testing::exists(dir / "s/lib")) << "only the cleaned name is created";
}

// "./same" cleans to the same name as "same". The second entry must fail with the system's "File
// exists" text, and the first entry's content must survive, so the second write did not truncate
// or replace the first file.
TEST(ExtractClientUpdateZip, FilesAreCreatedNew) {
  testing::TempDir dir;
  testing::writeZip(dir / "a.zip", {{"same", "1"}, {"./same", "2"}});
  ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
  std::string err = extractClientUpdateZip(dir / "a.zip", dir / "s");
  EXPECT_NE(err.find("File exists"), std::string::npos) << err;
  EXPECT_EQ(testing::readFile(dir / "s/same"), "1");
}

// Overwrites the first occurrence of `from` in the file with `to` (same length).
void patchFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = testing::readFile(path);
  size_t at = bytes.find(from);
  // An ASSERT in a void helper only returns from the helper, so the calling test goes on with the
  // archive unchanged.
  ASSERT_NE(at, std::string::npos);
  // Only to.size() bytes are replaced, so this keeps the file length only when `from` and `to` are
  // the same length, as every caller here passes.
  bytes.replace(at, to.size(), to);
  // The temporary stream is flushed and closed at the end of this statement, before the caller
  // reads the file again.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Changing the last digit from 9 to 8 keeps every size field valid, so only the entry's checksum
// no longer matches. The reader's check must surface as the general extraction failure text.
TEST(ExtractClientUpdateZip, KeepsTheReadersChecksumCheck) {
  testing::TempDir dir;
  testing::writeZip(dir / "a.zip", {{"orvane-client", "payload-0123456789"}});
  // Entries are stored uncompressed; flip one byte of the data.
  patchFile(dir / "a.zip", "payload-0123456789", "payload-0123456788");
  ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
  EXPECT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "s"), "解压 Client 升级包失败");
}

TEST(ExtractClientUpdateZip, DeclaredSizesOverTheLimitStopBeforeTheEntryIsWritten) {
  testing::TempDir dir;
  testing::writeZip(dir / "a.zip", {{"first", "0123456789"}, {"second", "abcdefghij"}});
  // Make the second entry declare 1 GiB - 5 bytes in the central directory:
  // alone it fits, together with the first (10 bytes) it crosses 1 GiB.
  std::string bytes = testing::readFile(dir / "a.zip");
  // "PK\x01\x02" starts a central directory header. The second match belongs to the second entry,
  // which the search from cd + 4 skips to.
  size_t cd = bytes.find("PK\x01\x02");
  cd = bytes.find("PK\x01\x02", cd + 4);
  ASSERT_NE(cd, std::string::npos);
  uint32_t declared = static_cast<uint32_t>(kArchiveLimit - 5);
  // Offset 24 in a central directory header is the 4-byte uncompressed size, written
  // little-endian, lowest byte first.
  for (int i = 0; i < 4; ++i) bytes[cd + 24 + i] = static_cast<char>((declared >> (8 * i)) & 0xff);
  std::ofstream(dir / "a.zip", std::ios::binary | std::ios::trunc) << bytes;

  ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
  EXPECT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "s"), "Client 升级包解压后超过大小限制");
  // The first entry is written in full before the running total crosses the limit: 10 +
  // (kArchiveLimit - 5) = kArchiveLimit + 5. The second entry's file is never created.
  EXPECT_EQ(testing::readFile(dir / "s/first"), "0123456789");
  EXPECT_FALSE(testing::exists(dir / "s/second"));
}

// The sizes an entry declares are what the limit counts, so an entry that
// unpacks to more than it declares is cut off there and fails.
TEST(ExtractClientUpdateZip, EntryLargerThanDeclaredStopsAtTheDeclaredSize) {
  // The content is 8 << 20 = 8388608 bytes. Both headers are changed so that the local header and
  // the central directory agree on the 1-byte size.
  testing::TempDir dir;
  const std::string content(8 << 20, 'x');
  testing::writeZip(dir / "a.zip", {{"orvane-client", content}});
  // Stored entry: declare 1 byte unpacked in the local header (offset 22) and
  // the central directory (offset 24); the data stays 8 MiB long.
  std::string bytes = testing::readFile(dir / "a.zip");
  size_t local = bytes.find("PK\x03\x04");
  size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  // Offset 22 in the local header and offset 24 in the central header both hold the uncompressed
  // size. Bytes 1,0,0,0 read as the little-endian value 1.
  for (size_t at : {local + 22, central + 24}) {
    bytes[at] = 1;
    bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
  }
  std::ofstream(dir / "a.zip", std::ios::binary | std::ios::trunc) << bytes;

  ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
  EXPECT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "s"), "解压 Client 升级包失败");
  struct stat st {};
  // The failed entry's file stays behind in staging, cut off at the declared size rather than
  // holding the full 8 MiB.
  ASSERT_EQ(stat((dir / "s/orvane-client").c_str(), &st), 0);
  EXPECT_LE(st.st_size, 1);
}

TEST(ExtractClientUpdateZip, NotAnArchive) {
  testing::TempDir dir;
  testing::writeFile(dir / "a.zip", "not a zip");
  // Staging is the test folder itself, since opening the archive fails before anything is written.
  // rfind(prefix, 0) == 0 checks that err starts with the opening error text.
  std::string err = extractClientUpdateZip(dir / "a.zip", dir.path());
  EXPECT_EQ(err.rfind("打开 Client 升级包失败: ", 0), 0u) << err;
}

// Only a regular file named exactly orvane-client directly in staging counts. A copy in a
// sub-folder, a name in other letter case, or a folder with that name gives the "missing" error.
// Extraction must succeed first in every case, so the lookup is tested on its own.
TEST(FindClientUpdateReplacement, NeedsTheExecutableAtTopLevelWithExactName) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    bool found;
  } cases[] = {
      {"top level", {{"README", "r"}, {"orvane-client", "x", S_IFREG | 0755}}, true},
      {"in a sub-folder", {{"bin/orvane-client", "x", S_IFREG | 0755}}, false},
      {"other letter case", {{"Orvane-Client", "x", S_IFREG | 0755}}, false},
      {"a folder of that name", {{"orvane-client/", "", S_IFDIR | 0755, true}}, false},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::writeZip(dir / "a.zip", c.entries);
    ASSERT_EQ(mkdir((dir / "s").c_str(), 0700), 0);
    ASSERT_EQ(extractClientUpdateZip(dir / "a.zip", dir / "s"), "") << c.what;
    std::string path;
    std::string err = findClientUpdateReplacement(dir / "s", path);
    if (c.found) {
      EXPECT_EQ(err, "") << c.what;
      EXPECT_EQ(path, dir / "s/orvane-client") << c.what;
    } else {
      EXPECT_EQ(err, "Client 升级包缺少 orvane-client") << c.what;
    }
  }
}

}  // namespace
}  // namespace orvane::update
