// Access tokens: three-part HMAC-SHA256 signed tokens (header.claims.signature, base64url), so that the
// console can read the user from the claims. Refresh tokens are opaque random strings; only their
// SHA-256 is kept by the server.
import { createHash, createHmac, randomBytes, timingSafeEqual } from "node:crypto";

export interface AccessClaims {
  sub: string;
  user_id: string;
  user_name: string;
  role: string;
  is_admin: boolean;
  /** sign-in id: the token dies with its sign-in (sign-out, revocation) */
  sid: string;
  iat: number;
  exp: number;
}

const b64url = (data: Buffer | string) => Buffer.from(data).toString("base64url");
const HEADER = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));

export class TokenSigner {
  constructor(
    private readonly key: Buffer,
    private readonly now: () => number = () => Math.floor(Date.now() / 1000),
  ) {
    if (key.length < 32) throw new Error("signing key must be at least 32 bytes");
  }

  currentTime(): number {
    return this.now();
  }

  sign(claims: Omit<AccessClaims, "iat" | "exp">, ttlSeconds: number): { token: string; claims: AccessClaims } {
    const iat = this.now();
    const full: AccessClaims = { ...claims, iat, exp: iat + ttlSeconds };
    const body = `${HEADER}.${b64url(JSON.stringify(full))}`;
    return { token: `${body}.${this.mac(body)}`, claims: full };
  }

  /** The claims of a token this signer made that has not expired; null for anything else. */
  verify(token: string): AccessClaims | null {
    const parts = token.split(".");
    if (parts.length !== 3 || parts[0] !== HEADER) return null;
    const expected = Buffer.from(this.mac(`${parts[0]}.${parts[1]}`));
    const given = Buffer.from(parts[2]);
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) return null;
    let claims: AccessClaims;
    try {
      claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8"));
    } catch {
      return null;
    }
    if (typeof claims !== "object" || claims === null) return null;
    if (typeof claims.exp !== "number" || claims.exp <= this.now()) return null;
    if (typeof claims.sub !== "string" || typeof claims.sid !== "string") return null;
    return claims;
  }

  private mac(data: string): string {
    return createHmac("sha256", this.key).update(data).digest("base64url");
  }
}

export function newRefreshToken(): string {
  return randomBytes(32).toString("base64url");
}

export function tokenDigest(token: string): string {
  return createHash("sha256").update(token).digest("hex");
}

export function randomId(prefix: string): string {
  return `${prefix}_${randomBytes(12).toString("hex")}`;
}
