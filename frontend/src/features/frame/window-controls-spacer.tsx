import { useEffect, useRef, useState } from "react";
import { isWindowFullscreen } from "../../desktop-runtime/desktop-runtime";

/**
 * Keeps room at the start of a title strip for the window's own controls
 * (the window hides its title bar); no room while the window is full screen.
 */
export function WindowControlsSpacer({ className = "" }: { className?: string }) {
  const [fullscreen, setFullscreen] = useState(false);
  const sequence = useRef(0);

  useEffect(() => {
    let mounted = true;
    const ask = () => {
      const asked = ++sequence.current;
      void isWindowFullscreen().then((answer) => {
        // Only the newest question counts, and only while mounted.
        if (mounted && asked === sequence.current) setFullscreen(answer);
      });
    };
    ask();
    window.addEventListener("focus", ask);
    window.addEventListener("resize", ask);
    return () => {
      mounted = false;
      window.removeEventListener("focus", ask);
      window.removeEventListener("resize", ask);
    };
  }, []);

  return (
    <div
      aria-hidden
      data-window-controls-spacer
      data-fullscreen={fullscreen || undefined}
      className={`window-controls-spacer h-px shrink-0 transition-[width] duration-200 ${fullscreen ? "w-0" : "w-[5.25rem]"} ${className}`}
    />
  );
}
