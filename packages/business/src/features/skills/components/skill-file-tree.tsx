import { ChevronDown, ChevronRight, File, Folder, FolderOpen } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useSkillDirectory } from "../api/list-skill-directory";
import type { DirectoryEntry } from "../api/skill-records";
import { cn } from "../../../ui/cn";

const INDENT_PX = 14;

/** Directories first, then by name in the user's locale. */
export function sortEntries(entries: readonly DirectoryEntry[], locale?: string): DirectoryEntry[] {
  return [...entries].sort((a, b) => {
    if (a.type !== b.type) return a.type === "directory" ? -1 : 1;
    return (a.name || a.path).localeCompare(b.name || b.path, locale);
  });
}

export interface FileTreeProps {
  skillId: string;
  entries: readonly DirectoryEntry[];
  depth: number;
  expanded: ReadonlySet<string>;
  selected: string;
  onToggle: (path: string) => void;
  onSelect: (path: string) => void;
}

export function FileTreeEntries(props: FileTreeProps) {
  const { i18n } = useTranslation();
  return (
    <ul role={props.depth === 0 ? "tree" : "group"} className="flex flex-col">
      {sortEntries(props.entries, i18n?.language).map((entry) =>
        entry.type === "directory" ? (
          <DirectoryRow key={entry.path} entry={entry} {...props} />
        ) : (
          <li key={entry.path} role="treeitem" aria-selected={props.selected === entry.path}>
            <button
              type="button"
              data-path={entry.path}
              onClick={() => props.onSelect(entry.path)}
              style={{ paddingLeft: 30 + props.depth * INDENT_PX }}
              className={cn(
                "flex w-full items-center gap-1.5 rounded-md py-1 pr-2 text-left text-sm text-zinc-700 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800",
                props.selected === entry.path &&
                  "bg-zinc-100 font-medium text-zinc-900 dark:bg-zinc-800 dark:text-zinc-50",
              )}
            >
              <File className="size-3.5 shrink-0 text-zinc-400" aria-hidden />
              <span className="truncate">{entry.name || entry.path}</span>
            </button>
          </li>
        ),
      )}
    </ul>
  );
}

function DirectoryRow({ entry, ...props }: FileTreeProps & { entry: DirectoryEntry }) {
  const { t } = useTranslation();
  const open = props.expanded.has(entry.path);
  const listing = useSkillDirectory(props.skillId, entry.path, open);
  const Chevron = open ? ChevronDown : ChevronRight;
  const Icon = open ? FolderOpen : Folder;
  const inner = { paddingLeft: 30 + (props.depth + 1) * INDENT_PX };
  return (
    <li role="treeitem" aria-expanded={open}>
      <button
        type="button"
        data-path={entry.path}
        onClick={() => props.onToggle(entry.path)}
        style={{ paddingLeft: 8 + props.depth * INDENT_PX }}
        className="flex w-full items-center gap-1 rounded-md py-1 pr-2 text-left text-sm text-zinc-700 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800"
      >
        <Chevron className="size-3.5 shrink-0 text-zinc-400" aria-hidden />
        <Icon className="size-3.5 shrink-0 text-zinc-400" aria-hidden />
        <span className="truncate">{entry.name || entry.path}</span>
      </button>
      {open ? (
        listing.isPending ? (
          <p style={inner} className="py-1 text-xs text-zinc-500">
            {t("adminSkillEditor.loading")}
          </p>
        ) : listing.isError ? (
          <p style={inner} className="py-1 text-xs text-red-600 dark:text-red-400">
            {t("adminSkillEditor.directoryReadFailed")}
          </p>
        ) : listing.data.entries.length === 0 ? (
          <p style={inner} className="py-1 text-xs text-zinc-500">
            {t("adminSkillEditor.directory")}
          </p>
        ) : (
          <FileTreeEntries {...props} entries={listing.data.entries} depth={props.depth + 1} />
        )
      ) : null}
    </li>
  );
}

/** The file opened first: skill.md at the root (any case), else the first root file. */
export function defaultFile(entries: readonly DirectoryEntry[]): string {
  const files = entries.filter((entry) => entry.type === "file");
  const main = files.find((entry) => (entry.name || entry.path.split("/").pop() || "").toLowerCase() === "skill.md");
  return (main ?? files[0])?.path ?? "";
}
