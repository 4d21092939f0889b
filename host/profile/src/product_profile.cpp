#include "orvane/product_profile.h"

#include "product_profile_values.h"

// The client version as an ELF note (section ".note.orvane.version", owner
// "Orvane", type 1, the version text as its description), so that the version
// of an executable can be read without running it: `readelf -n orvane-client`.
__asm__(
    ".pushsection .note.orvane.version,\"a\",@note\n"
    ".balign 4\n"
    ".long 7\n"        // owner name size, "Orvane" and its NUL
    ".long 2f - 1f\n"  // description size
    ".long 1\n"        // type: client version
    ".asciz \"Orvane\"\n"
    ".balign 4\n"
    "1: .asciz \"" ORVANE_CLIENT_VERSION_VALUE
    "\"\n"
    "2: .balign 4\n"
    ".popsection\n");

// The product name the same way (section ".note.orvane.product", owner
// "Orvane", type 2): the executable's version record is the two notes.
__asm__(
    ".pushsection .note.orvane.product,\"a\",@note\n"
    ".balign 4\n"
    ".long 7\n"
    ".long 2f - 1f\n"
    ".long 2\n"  // type: product name
    ".asciz \"Orvane\"\n"
    ".balign 4\n"
    "1: .asciz \"" ORVANE_PRODUCT_NAME_VALUE
    "\"\n"
    "2: .balign 4\n"
    ".popsection\n");

namespace orvane::profile {

std::string_view productID() { return ORVANE_PRODUCT_ID_VALUE; }
std::string_view clientVersion() { return ORVANE_CLIENT_VERSION_VALUE; }
std::string_view publicDownloadBase() { return ORVANE_PUBLIC_DOWNLOAD_BASE_VALUE; }

std::string_view releasePublicKey() {
  return {ORVANE_RELEASE_PUBLIC_KEY_VALUE, sizeof(ORVANE_RELEASE_PUBLIC_KEY_VALUE) - 1};
}

std::string PublicURL(std::string_view path) {
  std::string_view base = publicDownloadBase();
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string out(base);
  out += '/';
  out += path;
  return out;
}

std::string_view productName() { return ORVANE_PRODUCT_NAME_VALUE; }

std::string_view windowTitle() { return productID() == "lumeta" ? "Brisel" : "Orvane Client"; }

std::string_view dataFolderName() { return productID() == "lumeta" ? "brisel" : "orvane-client"; }

}  // namespace orvane::profile
