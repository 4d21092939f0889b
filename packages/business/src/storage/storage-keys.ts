// Every local-storage entry the console keeps, in one place.

/** Token record of the signed-in user. */
export const AUTH_STORAGE_KEY = "orvane.web.auth";
/** Who is signed in (principal id, user name, administrator flag). */
export const IDENTITY_STORAGE_KEY = "orvane.web.console_identity";
/** The user name of the last password sign-in, offered on the login page. */
export const LAST_USERNAME_STORAGE_KEY = "orvane.web.last_username";
/** This installation's terminal id, sent with sign-ins and renewals. */
export const TERMINAL_ID_STORAGE_KEY = "orvane.web.terminal_id";
/** Interface language while nobody is signed in. */
export const CONSOLE_LOCALE_STORAGE_KEY = "orvane.console.locale:v1";
/** Density and colour mode chosen on this installation. */
export const THEME_OVERRIDE_STORAGE_KEY = "orvane.console.theme";
/** The colour mode as the theme provider (next-themes) reads it. */
export const THEME_PROVIDER_STORAGE_KEY = "theme";
/** The configured server address and the recently used ones. */
export const SERVER_BASE_URI_STORAGE_KEY = "orvane.desktop.server_base_uri";
export const SERVER_BASE_URI_HISTORY_STORAGE_KEY = "orvane.desktop.server_base_uri_history";
/** Per-user local views of work groups: prefix + percent-encoded user id + "." + work group id. */
export const WORK_ORCHESTRATION_VIEW_PREFIX = "orvane.work-orchestration.ui.v3.";
/** Views an older version stored; obsolete, removed on sign-out. */
export const WORK_ORCHESTRATION_VIEW_OLD_PREFIX = "orvane.work-orchestration.ui.v2.";
