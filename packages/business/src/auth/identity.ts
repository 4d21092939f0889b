import { z } from "zod";
import { flag, parseRecord, requiredText, text } from "../validation/record";

/** The signed-in user as pages see it. */
export interface ConsoleIdentity {
  advancedEnabled: boolean;
  isAdmin: boolean;
  role: string;
  userID: string;
  userName: string;
  userNickname: string;
}

/** The stored identity record; only a stored `true` enables advanced features. */
export const storedIdentitySchema = z
  .object({
    advancedEnabled: z.unknown().optional(),
    isAdmin: flag(),
    role: text("user"),
    userID: text(),
    userName: text(),
    userNickname: text(),
  })
  .transform((value): ConsoleIdentity => ({
    advancedEnabled: value.advancedEnabled === true,
    isAdmin: value.isAdmin,
    role: value.role || "user",
    userID: value.userID,
    userName: value.userName,
    userNickname: value.userNickname || value.userName,
  }));

/** The reply of GET /me/state. */
export const meStateSchema = z
  .object({
    user_id: requiredText(),
    user_name: text("unknown"),
    nickname: requiredText(),
    role: text("user"),
    is_admin: flag(),
    advanced_enabled: flag(),
    setup_required: flag(),
    setup_target: text(),
    channel_id: text(),
    service_version: text(),
    orvane_dev_model: flag(),
  })
  .transform((value) => ({
    userID: value.user_id,
    userName: value.user_name,
    nickname: value.nickname,
    role: value.role,
    isAdmin: value.is_admin,
    advancedEnabled: value.advanced_enabled,
    setupRequired: value.setup_required,
    setupTarget: value.setup_target,
    channelID: value.channel_id,
    serviceVersion: value.service_version,
    orvaneDevModel: value.orvane_dev_model,
  }));

export type MeState = z.output<typeof meStateSchema>;

export function parseMeState(data: unknown): MeState {
  return parseRecord(meStateSchema, data);
}

export function identityFromMeState(me: MeState): ConsoleIdentity {
  return {
    advancedEnabled: me.advancedEnabled,
    isAdmin: me.isAdmin,
    role: me.role || "user",
    userID: me.userID,
    userName: me.userName,
    userNickname: me.nickname || me.userName,
  };
}

/** A provisional identity made from the typed user name, or null when it is blank. */
export function identityFromUserName(userName: string): ConsoleIdentity | null {
  const name = userName.trim();
  if (!name) return null;
  return {
    advancedEnabled: false,
    isAdmin: false,
    role: "user",
    userID: name,
    userName: name,
    userNickname: name,
  };
}
