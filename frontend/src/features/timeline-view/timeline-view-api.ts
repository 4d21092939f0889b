// What the page hands the timeline view and what it can ask of it.
import type { TimelineNode, UserMessageNode } from "@/features/sessions";
import type { ResolveFileReferences } from "./file-references";

/** The visible nodes, read by position: a plain array or the model's chunked list. */
export interface TimelineNodeSeq {
  readonly length: number;
  at(index: number): TimelineNode | undefined;
}

/**
 * Node views redraw only when their node or their running or deletable state changes; new
 * callback functions (inline arrows) do not redraw them, only giving or dropping one does.
 */
export interface TimelineViewProps {
  /** The visible nodes in id order (the model's visible list; node objects reused when unchanged). */
  nodes: TimelineNodeSeq;
  /** Another session id starts a fresh view (window and scroll bookkeeping). */
  sessionId: string;
  /** The server holds messages before the first cached one. */
  hasEarlier: boolean;
  /** An earlier page is being fetched: the loading overlay shows. */
  loadingEarlier: boolean;
  /**
   * Fetch the page before the first cached message; answers how many messages it brought
   * (0 when none). Called when the user reaches the top of the first node.
   */
  onLoadEarlier?: () => Promise<number> | number;
  /** Node id (`node.id`) of the one user message that may be deleted, or null. */
  deletableNodeId?: string | null;
  /** Hide the deletable user message (page-local; nothing is sent). */
  onDeleteMessage?: (node: UserMessageNode) => void;
  /**
   * Open a workspace file named by a message or tool (preview dialog). The path is the
   * clean workspace-relative path as written; the page maps it to the session folder.
   * Absent: file names are shown but are not clickable.
   */
  onOpenFile?: (path: string) => void;
  /** Download a workspace file at once (a plain click on a workspace download link). Absent: the link opens its page. */
  onDownloadFile?: (path: string) => void;
  /**
   * Read a stored file's bytes (an image-generating tool's picture, "#{file:<id>}").
   * Absent: generated pictures are not drawn.
   */
  loadStoredFile?: (fileId: string) => Promise<Blob>;
  /**
   * Resolve file references written in sent messages ("#{file:<id>}") to their files, read-only;
   * they are then shown as chips and left out of the text. Keep the function stable: answers
   * are kept per function. Absent: messages are shown as written.
   */
  resolveFileReferences?: ResolveFileReferences;
  /** Open a stored file in the preview (a click on a generated picture). */
  onOpenStoredFile?: (fileId: string) => void;
  /**
   * Whether the view keeps itself scrolled to the newest content. Controlled by the page when
   * given; the view reports changes (wheel up: off; a scroll ending within 48 px of the bottom: on).
   */
  followTail?: boolean;
  onFollowTailChange?: (followTail: boolean) => void;
  className?: string;
}

/** Imperative handle of the view's scroll container (`ref` of `<TimelineView>`). */
export interface TimelineViewHandle {
  /** Draw the newest nodes again, scroll to the bottom and follow the tail. */
  scrollToLatest(): void;
  /** Whether the scroll position is within 48 px of the bottom. */
  isNearBottom(): boolean;
  /** The scroll container element (null before mount). */
  scrollElement(): HTMLElement | null;
}
