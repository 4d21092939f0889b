// Labels and file extensions of fenced code languages.
const LANGUAGES: Record<string, { label: string; extension: string }> = {
  bash: { label: "Bash", extension: "sh" },
  shell: { label: "Shell", extension: "sh" },
  sh: { label: "Shell", extension: "sh" },
  css: { label: "CSS", extension: "css" },
  go: { label: "Go", extension: "go" },
  html: { label: "HTML", extension: "html" },
  javascript: { label: "JavaScript", extension: "js" },
  js: { label: "JavaScript", extension: "js" },
  json: { label: "JSON", extension: "json" },
  markdown: { label: "Markdown", extension: "md" },
  md: { label: "Markdown", extension: "md" },
  python: { label: "Python", extension: "py" },
  py: { label: "Python", extension: "py" },
  typescript: { label: "TypeScript", extension: "ts" },
  ts: { label: "TypeScript", extension: "ts" },
  tsx: { label: "TSX", extension: "tsx" },
  jsx: { label: "JSX", extension: "jsx" },
  yaml: { label: "YAML", extension: "yml" },
  yml: { label: "YAML", extension: "yml" },
  text: { label: "Text", extension: "txt" },
  txt: { label: "Text", extension: "txt" },
};

export interface CodeLanguage {
  label: string;
  extension: string;
  /** The name the code is saved under. */
  fileName: string;
}

export function codeLanguage(fence: string): CodeLanguage {
  const written = fence.trim();
  const known = LANGUAGES[written.toLowerCase()];
  const label = known?.label ?? (written || "Text");
  const extension = known?.extension ?? "txt";
  return { label, extension, fileName: `snippet.${extension}` };
}
