// Finds what two features (or a feature and the app's own core) both claim:
// route ids, paths, channel message types and translation keys.
import { flattenDictionary } from "../i18n/dictionary-keys";
import type { ConsoleDictionary } from "../i18n/instance";
import { CONSOLE_LOCALES, type ConsoleLocale } from "../i18n/locale";
import type { FeatureManifest, RouteMount } from "./feature-manifest";
import { redirectRouteId } from "./compose";

/** What the app itself (not a feature) already owns. */
export interface CoreClaims {
  routeIds: readonly string[];
  paths: readonly { mount: RouteMount; path: string }[];
  dictionaries: Readonly<Record<ConsoleLocale, ConsoleDictionary>>;
}

const CORE = "core";

class Claims {
  private readonly owners = new Map<string, string>();
  readonly clashes: string[] = [];
  constructor(private readonly what: string) {}
  claim(value: string, owner: string): void {
    const first = this.owners.get(value);
    if (first === undefined) this.owners.set(value, owner);
    else this.clashes.push(`${this.what} "${value}": ${first} and ${owner}`);
  }
}

/** Leaf keys and the branches above them; a leaf may be neither another leaf nor a branch. */
function dictionaryClashes(
  sources: readonly { owner: string; dictionary: ConsoleDictionary }[],
  locale: string,
): string[] {
  const leaves = new Map<string, string>();
  const branches = new Map<string, string>();
  const clashes: string[] = [];
  for (const { owner, dictionary } of sources) {
    for (const key of flattenDictionary(dictionary).keys()) {
      const leafOwner = leaves.get(key);
      const branchOwner = branches.get(key);
      if (leafOwner !== undefined && leafOwner !== owner)
        clashes.push(`${locale} key "${key}": ${leafOwner} and ${owner}`);
      else if (branchOwner !== undefined && branchOwner !== owner) {
        clashes.push(`${locale} key "${key}": a group in ${branchOwner}, a text in ${owner}`);
      }
      leaves.set(key, leafOwner ?? owner);
      const parts = key.split(".");
      for (let i = 1; i < parts.length; i += 1) {
        const branch = parts.slice(0, i).join(".");
        const existingLeaf = leaves.get(branch);
        if (existingLeaf !== undefined && existingLeaf !== owner) {
          clashes.push(`${locale} key "${branch}": a text in ${existingLeaf}, a group in ${owner}`);
        }
        if (!branches.has(branch)) branches.set(branch, owner);
      }
    }
  }
  return clashes;
}

/** Every clash among the features and with the core; empty when all claims are unique. */
export async function findManifestClashes(features: readonly FeatureManifest[], core: CoreClaims): Promise<string[]> {
  const names = new Claims("feature name");
  const ids = new Claims("route id");
  const paths = new Claims("path");
  const channelTypes = new Claims("channel message type");
  for (const id of core.routeIds) ids.claim(id, CORE);
  for (const { mount, path } of core.paths) paths.claim(`${mount}:${path}`, CORE);

  for (const feature of features) {
    const owner = `feature ${feature.name}`;
    names.claim(feature.name, owner);
    for (const route of feature.routes ?? []) {
      ids.claim(route.id, owner);
      paths.claim(`${route.mount}:${route.path}`, owner);
    }
    for (const row of feature.redirects ?? []) {
      ids.claim(redirectRouteId(row.mount, row.from), owner);
      paths.claim(`${row.mount}:${row.from}`, owner);
    }
    for (const type of feature.channelMessageTypes ?? []) channelTypes.claim(type, owner);
  }

  const clashes = [...names.clashes, ...ids.clashes, ...paths.clashes, ...channelTypes.clashes];
  for (const locale of CONSOLE_LOCALES) {
    const sources = [{ owner: CORE, dictionary: core.dictionaries[locale] }];
    for (const feature of features) {
      const load = feature.dictionaries?.[locale];
      if (load) sources.push({ owner: `feature ${feature.name}`, dictionary: (await load()).default });
    }
    clashes.push(...dictionaryClashes(sources, locale));
  }
  return clashes;
}
