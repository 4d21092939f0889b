// Turns the app's list of feature manifests into what the router, the i18n
// loader and the sign-out wiring need. Knows no feature by name.
import { redirect, type RouteObject } from "react-router";
import { CONSOLE_LOCALES, type ConsoleLocale } from "../i18n/locale";
import type { DictionaryLoader, FeatureManifest, RouteMount } from "./feature-manifest";
import { lazyRouteModule } from "./route-module";

/** Route objects for every feature route and redirect row of one mount, in list order. */
export function featureRouteObjects(features: readonly FeatureManifest[], mount: RouteMount): RouteObject[] {
  const out: RouteObject[] = [];
  for (const feature of features) {
    for (const row of feature.redirects ?? []) {
      if (row.mount !== mount) continue;
      const to = row.to;
      // The loader moves on before the page is entered, so the old address never
      // becomes a history entry.
      out.push({ id: redirectRouteId(row.mount, row.from), path: row.from, loader: () => redirect(to) });
    }
    for (const route of feature.routes ?? []) {
      if (route.mount !== mount) continue;
      out.push({ id: route.id, path: route.path, lazy: lazyRouteModule(route.load) });
    }
  }
  return out;
}

export function redirectRouteId(mount: RouteMount, from: string): string {
  return `redirect:${mount}:${from}`;
}

/** Every feature's dictionary loader, per locale, in list order. */
export function featureDictionaryLoaders(
  features: readonly FeatureManifest[],
): Record<ConsoleLocale, DictionaryLoader[]> {
  const out = Object.fromEntries(CONSOLE_LOCALES.map((locale) => [locale, [] as DictionaryLoader[]])) as Record<
    ConsoleLocale,
    DictionaryLoader[]
  >;
  for (const feature of features) {
    if (!feature.dictionaries) continue;
    for (const locale of CONSOLE_LOCALES) out[locale].push(feature.dictionaries[locale]);
  }
  return out;
}

/** Every feature's sign-out reset hook, in list order. */
export function featureSignOutHooks(features: readonly FeatureManifest[]): ((principalID: string) => void)[] {
  return features.flatMap((feature) => [...(feature.onSignOut ?? [])]);
}
