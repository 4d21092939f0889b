// Release signatures: the text a release's Ed25519 signature covers, the
// strict reading of the signature's base64 form, and the check against the
// public key built into the client (OpenSSL does the verification).
#include <openssl/evp.h>

#include <memory>

#include "update_internal.h"

namespace orvane::update {
namespace {

constexpr std::size_t kSignatureBytes = 64;
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  auto at = kBase64Alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string releaseSignatureMessage(std::string_view version, const ReleaseArtifact& artifact) {
  std::string out(kSignatureContext);
  out += "\nversion=";
  out += version;
  out += "\nos=" + artifact.os + "\narch=" + artifact.arch + "\nfilename=" + artifact.filename +
         "\nsha256=" + artifact.sha256 + "\n";
  return out;
}

bool decodeReleaseSignature(std::string_view text, std::string& out) {
  // 64 bytes are 86 characters and "==" in standard padded base64; nothing
  // else (no white space, no other length, no stray bits) is a signature.
  if (text.size() != kSignatureTextLength || text.substr(86) != "==") return false;
  out.clear();
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text.substr(0, 86)) {
    int v = base64Value(c);
    if (v < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  if ((buffer & ((1u << bits) - 1)) != 0) return false;  // the unused bits of the last character
  return out.size() == kSignatureBytes;
}

std::string verifyReleaseSignature(std::string_view publicKey, std::string_view version,
                                   const ReleaseArtifact& artifact) {
  if (artifact.signature.empty()) return "Client 发布制品缺少签名，已拒绝升级";
  std::string signature;
  if (!decodeReleaseSignature(artifact.signature, signature)) return "Client 发布制品签名格式非法，已拒绝升级";
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                  publicKey.size()),
      EVP_PKEY_free);
  if (!key) return "Client 发布签名公钥无效";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return "Client 发布签名校验失败，已拒绝升级";
  const std::string message = releaseSignatureMessage(version, artifact);
  int ok = EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size());
  if (ok != 1) return "Client 发布签名校验失败，已拒绝升级";
  return {};
}

}  // namespace orvane::update
