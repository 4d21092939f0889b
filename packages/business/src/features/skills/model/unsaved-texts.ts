// Editor texts the server has not confirmed yet, kept for the rest of the page's life so that
// closing an editor (or switching files) while a save is pending or failed loses nothing: the
// editor of that file starts from the kept text and saves it again.

export interface UnsavedText {
  text: string;
  /** the text the server held when the edit began */
  base: string;
}

const kept = new Map<string, UnsavedText>();

const keyOf = (skillId: string, path: string) => `${skillId}\n${path}`;

export const unsavedTexts = {
  get: (skillId: string, path: string): UnsavedText | undefined => kept.get(keyOf(skillId, path)),
  keep: (skillId: string, path: string, value: UnsavedText) => void kept.set(keyOf(skillId, path), value),
  drop: (skillId: string, path: string) => void kept.delete(keyOf(skillId, path)),
  /** Any unsaved text at all (the page asks before it is closed). */
  any: () => kept.size > 0,
  clear: () => kept.clear(),
};
