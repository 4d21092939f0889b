// An answer as its parts: fenced code as code cards, text without markdown as plain text, and the
// rest drawn as markdown once the markdown code is here (until then, and if it cannot be fetched,
// those parts show as the plain text the answer was while it streamed).
import { memo, useMemo } from "react";
import { answerSegments } from "./answer-segments";
import { CodeCard } from "./code-card";
import { useMarkdown } from "./markdown-module";
import type { MarkdownActions } from "./markdown-segment";
import { PlainText } from "./plain-text";
import "./timeline-markdown.css";

export type { MarkdownActions } from "./markdown-segment";

export const MarkdownAnswer = memo(function MarkdownAnswer({
  text,
  actions,
}: {
  text: string;
  actions: MarkdownActions;
}) {
  const segments = useMemo(() => answerSegments(text), [text]);
  const markdown = useMarkdown(segments.some((segment) => segment.kind === "markdown")).module;
  const components = useMemo(() => markdown?.buildComponents(actions), [markdown, actions]);
  return (
    <div className="timeline-markdown" data-slot="markdown-answer">
      {segments.map((segment, i) =>
        segment.kind === "code" ? (
          <CodeCard key={i} code={segment.code} language={segment.language} />
        ) : segment.kind === "plain" || !markdown || !components ? (
          <PlainText key={i} text={segment.text} />
        ) : (
          <markdown.MarkdownSegment key={i} text={segment.text} components={components} />
        ),
      )}
    </div>
  );
});
