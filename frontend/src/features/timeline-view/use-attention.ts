// Highlights something for a moment after its version changes (not on first drawing).
import { useEffect, useRef, useState } from "react";

export const ATTENTION_MS = 2200;

export function useAttention(version: string | undefined): boolean {
  const first = useRef(version);
  const [active, setActive] = useState(false);
  useEffect(() => {
    if (version === first.current) return;
    first.current = undefined;
    setActive(true);
    const timer = setTimeout(() => setActive(false), ATTENTION_MS);
    return () => clearTimeout(timer);
  }, [version]);
  return active;
}
