/**
 * A 32-character id: 16 random bytes, each written as two base-36
 * characters. Used for the terminal id and for message ids.
 */
export function createRandomID(): string {
  const source = globalThis.crypto;
  if (source && typeof source.getRandomValues === "function") {
    const bytes = source.getRandomValues(new Uint8Array(16));
    let out = "";
    for (const byte of bytes) out += byte.toString(36).padStart(2, "0");
    return out;
  }
  // No cryptographic source: time plus a pseudo-random fraction.
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 12).padEnd(10, "0")}`;
}
