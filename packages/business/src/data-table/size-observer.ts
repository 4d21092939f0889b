// One ResizeObserver for every element the list table watches (its scroller and its truncating
// cells). A table draws dozens of truncating cells; one observer reports all their sizes in one
// call after the browser's own layout, so measuring them never forces a layout inside a render.

type Listener = () => void;

let observer: ResizeObserver | null = null;
let observerClass: typeof ResizeObserver | null = null;
const listeners = new Map<Element, Set<Listener>>();

/** Whether sizes are reported by the observer (not in every test environment). */
export function canObserveSize(): boolean {
  return typeof ResizeObserver !== "undefined";
}

/**
 * Calls `listener` after the element's first layout and after every layout that changes its
 * size. Returns the function that stops it. Does nothing where sizes cannot be observed.
 */
export function observeSize(element: Element, listener: Listener): () => void {
  if (!canObserveSize()) return () => {};
  if (observerClass !== ResizeObserver) {
    // A test environment may put its own class in place between tests.
    observerClass = ResizeObserver;
    observer = new ResizeObserver((entries) => {
      for (const entry of entries) listeners.get(entry.target)?.forEach((call) => call());
    });
  }
  let set = listeners.get(element);
  if (!set) {
    set = new Set();
    listeners.set(element, set);
    observer!.observe(element);
  }
  set.add(listener);
  return () => {
    const current = listeners.get(element);
    if (!current?.delete(listener) || current.size > 0) return;
    listeners.delete(element);
    observer?.unobserve(element);
  };
}
