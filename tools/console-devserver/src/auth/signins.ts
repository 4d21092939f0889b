// Sign-ins: each successful sign-in gets an id that its access tokens carry and one refresh token
// (stored as a digest). Renewal rotates the refresh token; sign-out or revocation ends the sign-in,
// and with it every access token it issued.
import type { DataStore, JsonDocument } from "../store.ts";
import { newRefreshToken, randomId, tokenDigest, type AccessClaims, type TokenSigner } from "./tokens.ts";
import type { UserRecord, UserStore } from "./users.ts";

export const REFRESH_TTL_SECONDS = 30 * 24 * 3600;

interface SignIn {
  id: string;
  user_id: string;
  refresh_digest: string;
  refresh_expires_at: number;
  channel_type: string;
  terminal_id: string;
  created_at: number;
}

/** The token reply of the token endpoints (and of the single sign-on fragment). */
export interface TokenReply {
  access_token: string;
  token_type: "Bearer";
  expires_in: number;
  expires_at: number;
  refresh_token: string;
}

export class SignIns {
  private readonly doc: JsonDocument<{ signins: SignIn[] }>;

  constructor(
    store: DataStore,
    private readonly users: UserStore,
    private readonly signer: TokenSigner,
    private readonly accessTtl: () => number,
  ) {
    this.doc = store.document("signins", () => ({ signins: [] }));
  }

  start(user: UserRecord, channelType = "", terminalId = ""): TokenReply {
    const now = this.signer.currentTime();
    const refresh = newRefreshToken();
    const signIn: SignIn = {
      id: randomId("si"),
      user_id: user.id,
      refresh_digest: tokenDigest(refresh),
      refresh_expires_at: now + REFRESH_TTL_SECONDS,
      channel_type: channelType,
      terminal_id: terminalId,
      created_at: now,
    };
    this.doc.update((d) => {
      d.signins = d.signins.filter((s) => s.refresh_expires_at > now);
      d.signins.push(signIn);
    });
    return this.issue(user, signIn, refresh);
  }

  /** A new token pair for a valid refresh token (which is used up); null when it is not valid. */
  renew(refreshToken: string): TokenReply | null {
    const now = this.signer.currentTime();
    const digest = tokenDigest(refreshToken);
    const signIn = this.doc.get().signins.find((s) => s.refresh_digest === digest);
    if (!signIn || signIn.refresh_expires_at <= now) return null;
    const user = this.users.get(signIn.user_id);
    if (!user) return null;
    const refresh = newRefreshToken();
    this.doc.update(() => {
      signIn.refresh_digest = tokenDigest(refresh);
      signIn.refresh_expires_at = now + REFRESH_TTL_SECONDS;
    });
    return this.issue(user, signIn, refresh);
  }

  /** The user behind an access token, when the token is genuine, unexpired and its sign-in lives. */
  resolve(accessToken: string): { user: UserRecord; claims: AccessClaims } | null {
    const claims = this.signer.verify(accessToken);
    if (!claims) return null;
    const signIn = this.doc.get().signins.find((s) => s.id === claims.sid);
    if (!signIn || signIn.user_id !== claims.sub) return null;
    const user = this.users.get(claims.sub);
    return user ? { user, claims } : null;
  }

  alive(signInId: string): boolean {
    return this.doc.get().signins.some((s) => s.id === signInId);
  }

  end(signInId: string): void {
    this.doc.update((d) => {
      d.signins = d.signins.filter((s) => s.id !== signInId);
    });
  }

  /** Ends every sign-in of the user; returns how many there were. */
  endAllOf(userId: string): number {
    return this.doc.update((d) => {
      const before = d.signins.length;
      d.signins = d.signins.filter((s) => s.user_id !== userId);
      return before - d.signins.length;
    });
  }

  private issue(user: UserRecord, signIn: SignIn, refresh: string): TokenReply {
    const ttl = this.accessTtl();
    const { token, claims } = this.signer.sign(
      {
        sub: user.id,
        user_id: user.id,
        user_name: user.user_name,
        role: user.role,
        is_admin: user.is_admin,
        sid: signIn.id,
      },
      ttl,
    );
    return { access_token: token, token_type: "Bearer", expires_in: ttl, expires_at: claims.exp, refresh_token: refresh };
  }
}
