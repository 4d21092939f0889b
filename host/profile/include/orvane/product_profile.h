#pragma once
// Build-time values of the product. Read-only at run time.
#include <string>
#include <string_view>

namespace orvane::profile {

std::string_view productID();           // "orvane" unless the build says otherwise
std::string_view clientVersion();       // "major.minor.patch"
std::string_view publicDownloadBase();  // release download server, as configured
// The 32 bytes of the Ed25519 public key releases must be signed with (the
// build setting ORVANE_RELEASE_PUBLIC_KEY); empty when the build takes
// unsigned releases.
std::string_view releasePublicKey();

// The public download base with trailing "/" removed, one "/", then `path`
// with leading "/" removed.
std::string PublicURL(std::string_view path);

// "Brisel" for the lumeta edition (exact match), else "Orvane Client".
std::string_view windowTitle();

// The edition's product name as the executable records it next to its
// version (ELF notes owned by "Orvane": type 1 the version, type 2 this name).
std::string_view productName();

// Name of the folders this product keeps its data in (local storage etc.);
// independent of the executable's file name.
std::string_view dataFolderName();

}  // namespace orvane::profile
