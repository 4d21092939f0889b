// An immutable list kept as a sequence of small arrays. Replacing a stretch
// copies only the chunks it touches and the chunk index, so editing the end
// of a long session history costs about the same as editing a short one, and
// unchanged chunks stay the very same objects.
export const CHUNK_SIZE = 256;

export class ChunkedList<T> implements Iterable<T> {
  private static readonly emptyList = new ChunkedList<never>([], [0]);

  private constructor(
    readonly chunks: readonly (readonly T[])[],
    /** starts[i] is the index of chunks[i][0]; the last entry is the length */
    private readonly starts: readonly number[],
  ) {}

  static empty<T>(): ChunkedList<T> {
    return ChunkedList.emptyList as ChunkedList<T>;
  }

  static from<T>(items: readonly T[]): ChunkedList<T> {
    if (items.length === 0) return ChunkedList.empty();
    return ChunkedList.build(split(items));
  }

  private static build<T>(chunks: (readonly T[])[]): ChunkedList<T> {
    const starts = [0];
    for (const chunk of chunks) starts.push(starts[starts.length - 1] + chunk.length);
    return new ChunkedList(chunks, starts);
  }

  get length(): number {
    return this.starts[this.starts.length - 1];
  }

  /** The chunk holding index `i` (the last chunk for i === length). */
  private chunkOf(i: number): number {
    let lo = 0;
    let hi = this.chunks.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >>> 1;
      if (this.starts[mid] <= i) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  at(i: number): T {
    if (i < 0 || i >= this.length) throw new RangeError(`index ${i} outside 0..${this.length - 1}`);
    const c = this.chunkOf(i);
    return this.chunks[c][i - this.starts[c]];
  }

  last(): T | undefined {
    const chunk = this.chunks[this.chunks.length - 1];
    return chunk?.[chunk.length - 1];
  }

  /** First index whose element is not below the key, for a list sorted by `compare`. */
  lowerBound(below: (item: T) => boolean): number {
    let lo = 0;
    let hi = this.chunks.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      const chunk = this.chunks[mid];
      if (below(chunk[chunk.length - 1])) lo = mid + 1;
      else hi = mid;
    }
    if (lo === this.chunks.length) return this.length;
    const chunk = this.chunks[lo];
    let a = 0;
    let b = chunk.length;
    while (a < b) {
      const mid = (a + b) >>> 1;
      if (below(chunk[mid])) a = mid + 1;
      else b = mid;
    }
    return this.starts[lo] + a;
  }

  /** A list with [start, end) replaced by `items`; the same list when that changes nothing. */
  replaceRange(start: number, end: number, items: readonly T[]): ChunkedList<T> {
    if (start === end && items.length === 0) return this;
    if (this.length === 0) return ChunkedList.from(items);
    const first = this.chunkOf(Math.min(start, this.length - 1));
    const lastIndex = Math.max(end - 1, start);
    const last = this.chunkOf(Math.min(lastIndex, this.length - 1));
    const head = this.chunks[first].slice(0, start - this.starts[first]);
    const tail = this.chunks[last].slice(Math.max(end, start) - this.starts[last]);
    const middle = head.concat(items as T[], tail);
    const chunks = this.chunks.slice(0, first).concat(middle.length ? split(middle) : [], this.chunks.slice(last + 1));
    return ChunkedList.build(chunks as (readonly T[])[]);
  }

  /** Keeps the elements that pass; chunks left whole are reused, and the same list when nothing goes. */
  filter(keep: (item: T) => boolean): ChunkedList<T> {
    return this.keepInChunks((chunk) => {
      const filtered = chunk.filter(keep);
      return filtered.length === chunk.length ? chunk : filtered;
    });
  }

  /**
   * Each chunk replaced by what `kept` leaves of it (the chunk itself when it
   * keeps everything; empty results are dropped); the same list when every
   * chunk stays.
   */
  keepInChunks(kept: (chunk: readonly T[]) => readonly T[]): ChunkedList<T> {
    let changed = false;
    const chunks: (readonly T[])[] = [];
    for (const chunk of this.chunks) {
      const rest = kept(chunk);
      if (rest !== chunk) changed = true;
      if (rest.length > 0) chunks.push(rest);
    }
    return changed ? ChunkedList.build(chunks) : this;
  }

  toArray(): T[] {
    return ([] as T[]).concat(...(this.chunks as T[][]));
  }

  *[Symbol.iterator](): Iterator<T> {
    for (const chunk of this.chunks) yield* chunk;
  }
}

function split<T>(items: readonly T[]): (readonly T[])[] {
  if (items.length <= CHUNK_SIZE * 2) return [items.slice()];
  const chunks: T[][] = [];
  for (let i = 0; i < items.length; i += CHUNK_SIZE) chunks.push(items.slice(i, i + CHUNK_SIZE));
  // fold a short remainder into its neighbour
  if (chunks.length > 1 && chunks[chunks.length - 1].length < CHUNK_SIZE / 2) {
    const rest = chunks.pop()!;
    chunks[chunks.length - 1] = chunks[chunks.length - 1].concat(rest);
  }
  return chunks;
}
