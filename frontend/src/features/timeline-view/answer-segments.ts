// Long answers are cut into stretches drawn one by one: fenced code goes
// straight to a code card without the markdown parser, and prose is parsed
// only up to a budget (the rest is shown as plain text), so a huge answer
// cannot hold the page. Short answers are parsed whole.

/** Answers up to this length are parsed as one markdown document. */
export const SEGMENT_THRESHOLD = 32_000;
/** Most prose characters of one answer given to the markdown parser. */
export const MARKDOWN_PARSE_BUDGET = 40_000;
/** Neighbouring prose stretches are parsed together up to this length. */
const MARKDOWN_CHUNK = 8_000;

export type AnswerSegment =
  | { kind: "markdown"; text: string }
  | { kind: "code"; language: string; code: string }
  | { kind: "plain"; text: string };

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})(.*)$/;

function fenceClose(line: string, fence: string): boolean {
  const match = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
  return !!match && match[1][0] === fence[0] && match[1].length >= fence.length;
}

export function answerSegments(text: string): AnswerSegment[] {
  if (text.length <= SEGMENT_THRESHOLD) return [{ kind: "markdown", text }];
  const lines = text.split("\n");
  const raw: AnswerSegment[] = [];
  let prose: string[] = [];
  const flush = () => {
    if (prose.length > 0 && prose.some((line) => line.trim() !== ""))
      raw.push({ kind: "markdown", text: prose.join("\n") });
    prose = [];
  };
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    const open = FENCE_OPEN.exec(line);
    if (open && !(open[1][0] === "`" && open[2].includes("`"))) {
      flush();
      const fence = open[1];
      const code: string[] = [];
      let j = i + 1;
      while (j < lines.length && !fenceClose(lines[j], fence)) code.push(lines[j++]);
      raw.push({ kind: "code", language: open[2].trim().split(/\s+/)[0] ?? "", code: code.join("\n") });
      i = j;
      continue;
    }
    // A blank line before an unindented line ends every open block: cut there.
    if (line.trim() === "" && i + 1 < lines.length && /^\S/.test(lines[i + 1])) {
      prose.push(line);
      flush();
      continue;
    }
    prose.push(line);
  }
  flush();
  let budget = MARKDOWN_PARSE_BUDGET;
  const out: AnswerSegment[] = [];
  for (const segment of raw) {
    let next = segment;
    if (segment.kind === "markdown") {
      if (segment.text.length > budget) {
        budget = 0;
        next = { kind: "plain", text: segment.text };
      } else {
        budget -= segment.text.length;
      }
    }
    const last = out[out.length - 1];
    if (last && last.kind === next.kind && next.kind !== "code") {
      const joined = `${(last as { text: string }).text}\n${next.text}`;
      if (next.kind === "plain" || joined.length <= MARKDOWN_CHUNK) {
        out[out.length - 1] = { kind: next.kind, text: joined };
        continue;
      }
    }
    out.push(next);
  }
  return out;
}
