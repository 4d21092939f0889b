// The signed-in user's own account: display name and password. The password is checked and stored
// only as a hash; neither password is ever logged or sent back.
import { badRequest, refused } from "../envelope.ts";
import type { Feature } from "./registry.ts";

export const NICKNAME_MAX_LENGTH = 64;
export const PASSWORD_MIN_LENGTH = 6;

export const accountFeature: Feature = {
  name: "account",
  register(ctx) {
    ctx.route("POST", "/me/profile", async ({ user, body }) => {
      const raw = (body as { nickname?: unknown } | undefined)?.nickname;
      const nickname = typeof raw === "string" ? raw.trim() : "";
      if (!nickname) throw badRequest("nickname is required");
      if ([...nickname].length > NICKNAME_MAX_LENGTH) throw badRequest(`nickname is longer than ${NICKNAME_MAX_LENGTH} characters`);
      if (/[\u0000-\u001f\u007f]/.test(nickname)) throw badRequest("nickname contains control characters");
      await ctx.users.upsert({ user_name: user!.user_name, source: user!.source, nickname });
      return { nickname };
    });

    ctx.route("POST", "/me/password", async ({ user, body }) => {
      const b = (body ?? {}) as Record<string, unknown>;
      const oldPassword = typeof b.old_password === "string" ? b.old_password : "";
      const newPassword = typeof b.new_password === "string" ? b.new_password : "";
      if (!oldPassword || !newPassword) throw badRequest("old_password and new_password are required");
      if (user!.source !== "local") throw refused("this account's password is managed by its directory", 10051);
      if (!(await ctx.users.authenticate(user!.user_name, oldPassword, user!.source))) throw refused("the current password is incorrect", 10052);
      if ([...newPassword].length < PASSWORD_MIN_LENGTH) throw refused(`the new password must contain at least ${PASSWORD_MIN_LENGTH} characters`, 10053);
      await ctx.users.upsert({ user_name: user!.user_name, source: user!.source, password: newPassword });
      return null;
    });
  },
};
