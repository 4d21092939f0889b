import { useViewport } from "@xyflow/react";
import { useEffect, useState, type RefObject } from "react";
import { previewPath } from "../model/editor-rules";
import { CARD_HEIGHT, CARD_WIDTH, type Position } from "../model/graph";

interface PreviewProps {
  container: RefObject<HTMLDivElement | null>;
  /** the pending source card's position on the canvas; null when no connection is pending */
  source: Position | null;
}

/**
 * The dashed line from the pending source card to the pointer. Only the line follows the viewport
 * and the pointer, and only while a connection is pending, so panning redraws nothing else.
 */
export function ConnectionPreview(props: PreviewProps) {
  return props.source ? <PreviewLine container={props.container} source={props.source} /> : null;
}

function PreviewLine({ container, source }: { container: PreviewProps["container"]; source: Position }) {
  const viewport = useViewport();
  const [pointer, setPointer] = useState<Position | null>(null);
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const move = (event: MouseEvent) => {
      const box = element.getBoundingClientRect();
      setPointer({ x: event.clientX - box.left, y: event.clientY - box.top });
    };
    const leave = () => setPointer(null);
    element.addEventListener("mousemove", move);
    element.addEventListener("mouseleave", leave);
    // a click on a card ends the pending connection; the line goes with it
    element.addEventListener("click", leave);
    return () => {
      element.removeEventListener("mousemove", move);
      element.removeEventListener("mouseleave", leave);
      element.removeEventListener("click", leave);
    };
  }, [container]);
  if (!pointer) return null;
  const from = {
    x: (source.x + CARD_WIDTH / 2) * viewport.zoom + viewport.x,
    y: (source.y + CARD_HEIGHT) * viewport.zoom + viewport.y,
  };
  return (
    <svg
      className="pointer-events-none absolute inset-0 z-10 h-full w-full text-zinc-500"
      aria-hidden
      data-testid="connection-preview"
    >
      <path d={previewPath(from, pointer)} fill="none" stroke="currentColor" strokeDasharray="7 6" strokeWidth={2} />
    </svg>
  );
}
