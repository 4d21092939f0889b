// The runtime assets installation of the setup wizard. It runs on the server in stages, reporting
// stage and percent; the state is a document on disk, so a server stopped halfway picks the
// installation up where it was when it starts again. A stage that finished is never run twice: a
// retry after a failure (or a restart) continues with the first unfinished stage.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { JsonDocument } from "../store.ts";

export const RUNTIME_STAGES = ["catalog", "resolving", "release", "download", "verify", "extract", "initialize", "activate", "refresh"] as const;
export type RuntimeStage = (typeof RUNTIME_STAGES)[number];

/** Share of the whole installation each stage stands for (percent; they add up to 100). */
const STAGE_WEIGHT: Record<RuntimeStage, number> = {
  catalog: 4,
  resolving: 4,
  release: 6,
  download: 50,
  verify: 6,
  extract: 14,
  initialize: 8,
  activate: 4,
  refresh: 4,
};
/** The download stage reports this many steps of progress. */
const DOWNLOAD_STEPS = 10;
export const RUNTIME_REVISION = "2026.12.1-dev";

export interface RuntimeDocument {
  ready: boolean;
  installing: boolean;
  progress: number;
  stage: string;
  error: string;
  revision: string;
  updated_at: number;
  /** stages that finished; a retry skips them */
  done: RuntimeStage[];
  /** how many times each stage ran (tests check that nothing runs twice) */
  runs: Partial<Record<RuntimeStage, number>>;
}

export function initialRuntime(ready: boolean): RuntimeDocument {
  return {
    ready,
    installing: false,
    progress: ready ? 100 : 0,
    stage: ready ? "refresh" : "",
    error: "",
    revision: ready ? RUNTIME_REVISION : "",
    updated_at: ready ? Math.floor(Date.now() / 1000) : 0,
    done: ready ? [...RUNTIME_STAGES] : [],
    runs: {},
  };
}

/** The record the API shows (the bookkeeping fields stay inside). */
export function runtimeRecord(d: RuntimeDocument) {
  return {
    ready: d.ready,
    installing: d.installing,
    progress: d.progress,
    stage: d.stage,
    error: d.error,
    revision: d.revision,
    updated_at: d.updated_at,
  };
}

function progressBefore(stage: RuntimeStage): number {
  let total = 0;
  for (const s of RUNTIME_STAGES) {
    if (s === stage) break;
    total += STAGE_WEIGHT[s];
  }
  return total;
}

export interface InstallerSettings {
  /** pause of one step of work */
  stepMs: number;
  /** a stage that fails the next time it runs (test hook), then works again */
  failNext: RuntimeStage | null;
}

/** Runs the installation; one at a time per server. */
export class RuntimeInstaller {
  private timer: NodeJS.Timeout | null = null;
  private closed = false;

  constructor(
    private readonly doc: JsonDocument<RuntimeDocument>,
    private readonly settings: InstallerSettings,
    /** where the installed files go (the configured data directory) */
    private readonly rootDir: () => string,
    private readonly log: (line: string) => void,
  ) {}

  /** Starts (or resumes) the installation unless it is ready or already running here. */
  start(): void {
    const d = this.doc.get();
    if (d.ready || this.timer || this.closed) return;
    this.doc.update((x) => {
      x.installing = true;
      x.error = "";
      x.updated_at = Math.floor(Date.now() / 1000);
    });
    this.schedule(() => this.runNextStage(0));
  }

  /** After a restart: an installation that was running continues. */
  resumeIfRunning(): void {
    if (this.doc.get().installing && !this.doc.get().ready) {
      this.log("setup: resuming the runtime assets installation");
      this.start();
    }
  }

  close(): void {
    this.closed = true;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(work: () => void): void {
    if (this.closed) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.closed) return;
      try {
        work();
      } catch (err) {
        this.fail(`installation stopped: ${(err as Error).message}`);
      }
    }, this.settings.stepMs);
    this.timer.unref();
  }

  private runNextStage(step: number): void {
    const d = this.doc.get();
    const stage = RUNTIME_STAGES.find((s) => !d.done.includes(s));
    if (!stage) {
      this.doc.update((x) => {
        x.ready = true;
        x.installing = false;
        x.progress = 100;
        x.stage = "refresh";
        x.revision = RUNTIME_REVISION;
        x.updated_at = Math.floor(Date.now() / 1000);
      });
      return;
    }
    if (step === 0) {
      if (this.settings.failNext === stage) {
        this.settings.failNext = null;
        this.fail(`stage ${stage} failed (injected)`, stage);
        return;
      }
      this.doc.update((x) => {
        x.runs[stage] = (x.runs[stage] ?? 0) + 1;
        x.stage = stage;
        x.progress = progressBefore(stage);
      });
    }
    const steps = stage === "download" ? DOWNLOAD_STEPS : 1;
    if (step + 1 < steps) {
      this.doc.update((x) => {
        x.progress = progressBefore(stage) + Math.floor((STAGE_WEIGHT[stage] * (step + 1)) / steps);
      });
      this.schedule(() => this.runNextStage(step + 1));
      return;
    }
    this.finishStage(stage);
    this.doc.update((x) => {
      x.done.push(stage);
      x.progress = progressBefore(stage) + STAGE_WEIGHT[stage];
      x.updated_at = Math.floor(Date.now() / 1000);
    });
    this.schedule(() => this.runNextStage(0));
  }

  /** The part of a stage that leaves something on disk. */
  private finishStage(stage: RuntimeStage): void {
    if (stage !== "activate") return;
    const root = this.rootDir();
    if (!root) return;
    const dir = join(root, "runtime");
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "REVISION"), RUNTIME_REVISION + "\n");
  }

  private fail(message: string, stage?: RuntimeStage): void {
    this.doc.update((x) => {
      x.installing = false;
      x.error = message;
      if (stage) x.stage = stage;
      x.updated_at = Math.floor(Date.now() / 1000);
    });
  }
}
