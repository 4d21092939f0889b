// The sessions feature's dictionary is kept in parts (the workspace, the composer dock); a locale's
// parts are joined into one nested dictionary.
import type { ConsoleDictionary } from "@orvane/business/i18n/instance";

type Tree = { [key: string]: string | Tree };

function join(into: Tree, from: Tree): Tree {
  const out: Tree = { ...into };
  for (const [key, value] of Object.entries(from)) {
    const present = out[key];
    out[key] = typeof value === "object" && typeof present === "object" ? join(present, value) : value;
  }
  return out;
}

export async function joinDictionaries(
  ...parts: Promise<{ default: unknown }>[]
): Promise<{ default: ConsoleDictionary }> {
  const loaded = await Promise.all(parts);
  return { default: loaded.reduce<Tree>((all, part) => join(all, part.default as Tree), {}) as ConsoleDictionary };
}
