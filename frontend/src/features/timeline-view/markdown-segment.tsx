// The markdown part of an answer (GitHub extensions, line breaks kept), in its own chunk: the
// markdown parser is fetched only once an answer needs it. Raw HTML is shown as the text it is,
// links are sorted by what they point at, images are not fetched, and fenced code becomes a code card.
import { memo, useMemo, type ReactNode } from "react";
import Markdown, { defaultUrlTransform, type Components, type ExtraProps } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import { ImageOff } from "lucide-react";
import { CodeCard } from "./code-card";
import { FileLink, PathLinkedText } from "./file-link";
import { classifyLink, splitWorkspacePaths, wrapFileLinkTargets } from "./markdown-links";

export interface MarkdownActions {
  onOpenFile?: (path: string) => void;
  onDownloadFile?: (path: string) => void;
}

type HastNode = NonNullable<ExtraProps["node"]>;
type HastChild = HastNode["children"][number];

/** Raw HTML in the source becomes plain text: it is never turned into elements. */
function remarkRawHtmlAsText() {
  const walk = (node: { type: string; children?: unknown[] }) => {
    if (node.type === "html") node.type = "text";
    if (Array.isArray(node.children)) for (const child of node.children) walk(child as typeof node);
  };
  return walk;
}

const remarkPlugins = [remarkGfm, remarkBreaks, remarkRawHtmlAsText];

function textOf(node: HastChild | HastNode): string {
  if (node.type === "text") return node.value;
  if ("children" in node) return node.children.map((child) => textOf(child as HastChild)).join("");
  return "";
}

function fenceLanguage(code: HastChild | undefined): string {
  if (!code || code.type !== "element") return "";
  const classes = code.properties?.className;
  const list: unknown[] = Array.isArray(classes)
    ? classes
    : typeof classes === "string"
      ? String(classes).split(" ")
      : [];
  for (const name of list) {
    if (typeof name === "string" && name.startsWith("language-")) return name.slice("language-".length);
  }
  return "";
}

export function buildComponents(actions: MarkdownActions): Components {
  return {
    pre({ node }) {
      const code = node?.children.find((child) => child.type === "element" && child.tagName === "code");
      const text = code ? textOf(code).replace(/\n$/, "") : node ? textOf(node) : "";
      return <CodeCard code={text} language={fenceLanguage(code)} />;
    },
    code({ children, node }) {
      const text = node ? textOf(node) : String(children ?? "");
      return (
        <code className="rounded bg-zinc-100 px-1 py-0.5 font-mono text-[0.85em] dark:bg-zinc-800">
          <PathLinkedText segments={splitWorkspacePaths(text)} onOpenFile={actions.onOpenFile} />
        </code>
      );
    },
    a({ href, children }) {
      return (
        <AnswerLink href={href} actions={actions}>
          {children}
        </AnswerLink>
      );
    },
    img({ src, alt }) {
      return <ImagePlaceholder src={typeof src === "string" ? src : ""} alt={alt ?? ""} actions={actions} />;
    },
  };
}

function AnswerLink({ href, actions, children }: { href?: string; actions: MarkdownActions; children: ReactNode }) {
  const target = classifyLink(href);
  if (target.kind === "file") {
    return <FileLink path={target.path} onOpenFile={actions.onOpenFile} />;
  }
  if (target.kind === "download") {
    return (
      <a
        href={target.href}
        target="_blank"
        rel="noreferrer noopener"
        data-slot="download-link"
        onClick={(event) => {
          if (!actions.onDownloadFile || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey) return;
          event.preventDefault();
          actions.onDownloadFile(target.path);
        }}
      >
        {children}
      </a>
    );
  }
  if (target.kind === "external") {
    return (
      <a href={target.href} target="_blank" rel="noreferrer noopener">
        {children}
      </a>
    );
  }
  return <span data-slot="inert-link">{children}</span>;
}

/** Images in answers are not fetched: a chip names them (workspace images open in the preview). */
function ImagePlaceholder({ src, alt, actions }: { src: string; alt: string; actions: MarkdownActions }) {
  const target = classifyLink(src);
  if (target.kind === "file") return <FileLink path={target.path} onOpenFile={actions.onOpenFile} />;
  return (
    <span
      data-slot="image-placeholder"
      title={target.kind === "external" ? target.href : undefined}
      className="inline-flex max-w-full items-center gap-1 rounded border border-dashed border-zinc-300 px-1.5 py-0.5 align-baseline text-xs text-zinc-500 dark:border-zinc-600 dark:text-zinc-400"
    >
      <ImageOff className="size-3.5 shrink-0" aria-hidden />
      <span className="truncate">{alt || (target.kind === "external" ? target.href : "")}</span>
    </span>
  );
}

export const MarkdownSegment = memo(function MarkdownSegment({
  text,
  components,
}: {
  text: string;
  components: Components;
}) {
  const source = useMemo(() => wrapFileLinkTargets(text), [text]);
  return (
    <Markdown remarkPlugins={remarkPlugins} components={components} urlTransform={defaultUrlTransform}>
      {source}
    </Markdown>
  );
});
