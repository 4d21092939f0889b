// The skills a fresh dev server shows: two public ones, and for each user a published skill and an
// edit draft with a few resource files (one too large for the editor, one binary).
import type { ArchiveFile } from "./skills-archive.ts";
import type { SkillCard } from "./skills.ts";

export interface SeedSkill {
  id: string;
  public: boolean;
  card: Partial<SkillCard>;
  status: string;
  version: number | string;
  summary_status?: string;
  files: Record<string, string | Buffer>;
}

const skillText = (name: string, description: string, body: string) => `---\nname: ${name}\ndescription: ${description}\n---\n\n# ${name}\n\n${body}\n`;

// A 1x1 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");

export const SEED_SKILLS: SeedSkill[] = [
  {
    id: "pdf-reader",
    public: true,
    card: { name: "PDF reader", description: "Extracts text, tables and images from PDF documents.", icon: "📄", language: "en" },
    status: "available",
    version: 4,
    files: {
      "SKILL.md": skillText("PDF reader", "Extracts text, tables and images from PDF documents.", "Use `pdftotext -layout` first; fall back to OCR for scanned pages."),
      "scripts/extract.py": "import sys\nprint(open(sys.argv[1], 'rb').read()[:100])\n",
    },
  },
  {
    id: "web-research",
    public: true,
    card: { name: "Web research", description: "Searches the web, reads sources and cites them.", icon: "🔎", language: "en" },
    status: "published",
    version: "2",
    files: { "SKILL.md": skillText("Web research", "Searches the web, reads sources and cites them.", "Always cite every source with its address.") },
  },
  {
    id: "meeting-notes",
    public: false,
    card: { name: "Meeting notes", description: "Turns a meeting transcript into decisions, owners and dates.", icon: "📝", language: "en" },
    status: "published",
    version: 3,
    summary_status: "stale",
    files: {
      "SKILL.md": skillText("Meeting notes", "Turns a meeting transcript into decisions, owners and dates.", "List decisions first, then action items with an owner each."),
      "templates/notes.md": "## Decisions\n\n## Action items\n",
    },
  },
  {
    id: "release-checklist",
    public: false,
    card: { name: "Release checklist", description: "Walks through the release steps and records what was checked.", icon: "🚀", language: "en" },
    status: "draft",
    version: 2,
    summary_status: "unavailable",
    files: {
      "SKILL.md": skillText("Release checklist", "Walks through the release steps and records what was checked.", "1. Tag the release.\n2. Build.\n3. Publish."),
      "scripts/check.sh": "#!/bin/sh\nset -eu\necho checking\n",
      "templates/announcement.md": "# Release {{version}}\n\nWhat changed:\n",
      "logs/build-log.txt": "build step ok\n".repeat(24_000),
      "assets/logo.png": PNG,
    },
  },
];

export function seedFilesFor(seed: SeedSkill): ArchiveFile[] {
  return Object.entries(seed.files).map(([path, data]) => ({ path, data: Buffer.isBuffer(data) ? data : Buffer.from(data, "utf8") }));
}
