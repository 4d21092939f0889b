// What a built executable carries: its version record (ELF notes, readable
// without running it) and the embedded console files of both editions.
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "orvane/assets.h"
#include "orvane/product_profile.h"

namespace orvane {
namespace {

// Notes owned by "Orvane" in the executable's sections, by type.
std::map<unsigned, std::string> orvaneNotes(const std::string& path) {
  // The whole file is read into memory and its section headers are walked as 64-bit ELF. A file
  // shorter than an ELF header yields an empty map.
  std::ifstream in(path, std::ios::binary);
  std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<unsigned, std::string> notes;
  if (elf.size() < sizeof(Elf64_Ehdr)) return notes;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(elf.data());
  for (unsigned i = 0; i < eh->e_shnum; ++i) {
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(elf.data() + eh->e_shoff + i * eh->e_shentsize);
    if (sh->sh_type != SHT_NOTE) continue;
    // Each note is its header, then the owner name padded to 4 bytes, then the descriptor padded
    // to 4 bytes. For example, a name of 7 bytes including its terminating zero takes 8.
    for (std::size_t at = sh->sh_offset; at + sizeof(Elf64_Nhdr) <= sh->sh_offset + sh->sh_size;) {
      const auto* nh = reinterpret_cast<const Elf64_Nhdr*>(elf.data() + at);
      // n_namesz counts the terminating zero, so one byte less gives the owner text to compare.
      std::string owner(elf.data() + at + sizeof(Elf64_Nhdr), nh->n_namesz ? nh->n_namesz - 1 : 0);
      std::size_t desc = at + sizeof(Elf64_Nhdr) + ((nh->n_namesz + 3) & ~3u);
      // c_str() cuts the descriptor at its first zero byte, so zero padding inside n_descsz stays
      // out of the compared text. A later note of the same type replaces an earlier one.
      if (owner == "Orvane") notes[nh->n_type] = std::string(elf.data() + desc, nh->n_descsz).c_str();
      at = desc + ((nh->n_descsz + 3) & ~3u);
    }
  }
  return notes;
}

TEST(Executable, VersionRecordHoldsVersionAndProductName) {
  auto notes = orvaneNotes(ORVANE_HOST_HTTP);
  // Note type 1 carries the client version and type 2 the product name, and both must match the
  // profile compiled into the test.
  EXPECT_EQ(notes[1], profile::clientVersion());
  EXPECT_EQ(notes[2], profile::productName());
  // The product name follows from the product ID: one ID has its own name, and every other ID gets
  // the default client name.
  EXPECT_EQ(profile::productName(), profile::productID() == "lumeta" ? "Brisel" : "Orvane Client");
}

TEST(Executable, ConsoleTreeHoldsBothEditionsLogos) {
  const assets::Tree& tree = assets::consoleTree();
  struct Case {
    const char* path;
    std::string_view magic;  // how the file begins
  } cases[] = {
      {"/orvane-logo.png", "\x89PNG\r\n\x1a\n"},
      {"/lumeta-favicon.png", "\x89PNG\r\n\x1a\n"},
      {"/lumeta-logo.webp", "RIFF"},
      {"/.well-known/appspecific/com.chrome.devtools.json", "{}"},
  };
  for (const auto& c : cases) {
    const assets::File* f = tree.find(c.path);
    ASSERT_NE(f, nullptr) << c.path;
    // Each embedded file must begin with the leading bytes of its format. The WebP file is further
    // checked at offset 8, where the RIFF container names its form after the four-byte size.
    EXPECT_EQ(f->data.substr(0, c.magic.size()), c.magic) << c.path;
  }
  const assets::File* webp = tree.find("/lumeta-logo.webp");
  EXPECT_EQ(webp->data.substr(8, 4), "WEBP");
}

}  // namespace
}  // namespace orvane
