// Three dots pulsing one after another (0, 140 and 280 ms apart).
export function PulsingDots() {
  return (
    <span className="inline-flex items-center gap-0.5" aria-hidden data-slot="pulsing-dots">
      {[0, 140, 280].map((delay) => (
        <span
          key={delay}
          className="size-1 animate-pulse rounded-full bg-current"
          style={{ animationDelay: `${delay}ms` }}
        />
      ))}
    </span>
  );
}
