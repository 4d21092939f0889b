// What a feature tells the app about itself. The app composes the manifests it lists
// (frontend/src/app-features.ts); nothing registers itself by being imported.
import type { ComponentType } from "react";
import type { LoaderFunctionArgs } from "react-router";
import type { ConsoleDictionary } from "../i18n/instance";
import type { ConsoleLocale } from "../i18n/locale";

/**
 * Shape of a route module file: the page as the default export, plus an
 * optional client loader, error view and handle record. Route modules only wire.
 */
export interface RouteModule {
  default?: ComponentType;
  clientLoader?: (args: LoaderFunctionArgs) => unknown;
  ErrorBoundary?: ComponentType;
  handle?: unknown;
}

/** Where a feature's route is mounted: inside the signed-in frame (/app/...) or at the top level. */
export type RouteMount = "app" | "root";

export interface FeatureRoute {
  /** Unique route id, for example "app.skills". */
  id: string;
  /** Path relative to its mount: "skills", "skills/:skillId", "setup". */
  path: string;
  mount: RouteMount;
  load: () => Promise<RouteModule>;
}

/** A redirect is a row: requests for `from` (relative to its mount) go to the absolute `to`. */
export interface RedirectRow {
  from: string;
  mount: RouteMount;
  to: string;
}

export type DictionaryLoader = () => Promise<{ default: ConsoleDictionary }>;

export interface FeatureManifest {
  /** The feature's folder name. */
  name: string;
  routes?: readonly FeatureRoute[];
  redirects?: readonly RedirectRow[];
  /**
   * The feature's texts per console locale, merged into the one translation namespace
   * when the locale loads. Keys are the system's own translation keys; both locales
   * must hold the same key set.
   */
  dictionaries?: Readonly<Record<ConsoleLocale, DictionaryLoader>>;
  /**
   * Run after every sign-out, expiry and sign-in, once the query cache is dropped:
   * reset the feature's in-memory state (nothing of one user may reach the next).
   * The hook is told the id of the user whose sign-in changed ("" when unknown).
   */
  onSignOut?: readonly ((principalID: string) => void)[];
  /** Channel message types the feature handles (documentation and duplicate checks). */
  channelMessageTypes?: readonly string[];
}
