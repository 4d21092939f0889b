// Text with its line breaks kept, drawn as blocks of whole lines. Text that only
// grows (a streamed answer) keeps its earlier blocks unchanged, so each update
// redraws and lays out only the last block, however long the text has become.
import { memo, useMemo } from "react";

/** Lines are gathered into blocks of about this many characters. */
const BLOCK_CHARS = 2_000;

/** Splits at line ends; where a cut falls depends only on the text before it. */
export function textBlocks(text: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  while (start <= text.length) {
    if (text.length - start <= BLOCK_CHARS) {
      blocks.push(text.slice(start));
      break;
    }
    const cut = text.indexOf("\n", start + BLOCK_CHARS);
    if (cut < 0) {
      blocks.push(text.slice(start));
      break;
    }
    blocks.push(text.slice(start, cut));
    start = cut + 1;
  }
  return blocks;
}

const TextBlock = memo(function TextBlock({ text }: { text: string }) {
  return <div>{text}</div>;
});

export function PlainText({ text }: { text: string }) {
  const blocks = useMemo(() => textBlocks(text), [text]);
  return (
    <div className="break-words whitespace-pre-wrap" data-slot="plain-text">
      {blocks.map((block, i) => (
        <TextBlock key={i} text={block} />
      ))}
    </div>
  );
}
