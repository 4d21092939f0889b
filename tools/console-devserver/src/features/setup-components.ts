// Runtime components the file processing needs (the last step before finishing setup). A fresh
// server has the required ones missing but installable; installing one takes a moment and is kept on
// disk.
import { badRequest, refused } from "../envelope.ts";
import type { JsonDocument } from "../store.ts";

interface ComponentSpec {
  capability: string;
  name: string;
  description: string;
  category: string;
  component: string;
  required: boolean;
  packages: string[];
  command: string;
  install_hint: string;
}

const COMPONENTS: ComponentSpec[] = [
  {
    capability: "runtime.python",
    name: "Python",
    description: "Runs document conversion scripts",
    category: "runtime",
    component: "python",
    required: true,
    packages: ["python3"],
    command: "python3",
    install_hint: "Install Python 3.11 or later",
  },
  {
    capability: "runtime.node",
    name: "Node.js",
    description: "Runs office document renderers",
    category: "runtime",
    component: "node",
    required: true,
    packages: ["nodejs"],
    command: "node",
    install_hint: "Install Node.js 20 or later",
  },
  {
    capability: "runtime.cli_isolation",
    name: "Command sandbox",
    description: "Isolates the commands that file processing runs",
    category: "sandbox",
    component: "bubblewrap",
    required: true,
    packages: ["bubblewrap"],
    command: "bwrap",
    install_hint: "Install bubblewrap",
  },
  {
    capability: "document.ocr",
    name: "",
    description: "",
    category: "document",
    component: "tesseract",
    required: false,
    packages: ["tesseract-ocr"],
    command: "tesseract",
    install_hint: "",
  },
];

export interface ComponentsDocument {
  /** capability -> installed */
  installed: Record<string, boolean>;
  generated_at: number;
}

export function initialComponents(ready: boolean): ComponentsDocument {
  return { installed: Object.fromEntries(COMPONENTS.filter((c) => c.required).map((c) => [c.capability, ready])), generated_at: 0 };
}

export class Components {
  private installing = new Set<string>();

  constructor(
    private readonly doc: JsonDocument<ComponentsDocument>,
    /** components can only be installed once the runtime assets are */
    private readonly runtimeReady: () => boolean,
    private readonly stepMs: () => number,
  ) {}

  reply() {
    const installed = this.doc.get().installed;
    const runtime = this.runtimeReady();
    const components = COMPONENTS.map((c) => {
      const ready = installed[c.capability] === true;
      const probing = this.installing.has(c.capability);
      const status = ready ? "ready" : probing ? "probing" : "missing";
      const error = ready || probing ? "" : runtime ? "" : "Runtime Assets are not installed yet";
      return {
        capability: c.capability,
        name: c.name,
        description: c.description,
        category: c.category,
        component: c.component,
        revision: ready ? "1.0.0" : "",
        install_hint: ready ? "" : c.install_hint,
        error,
        required: c.required,
        ready,
        installable: !ready && runtime,
        status,
        execution_scope: "process_sandbox",
        packages: c.packages,
        // the optional one leaves the list out, so a missing list is seen
        ...(c.required
          ? { commands: [{ command: c.command, path: ready ? `/usr/bin/${c.command}` : "", status, version: ready ? "1.0.0" : "", error: ready ? "" : `${c.command} not found` }] }
          : {}),
        // the source is left out for the derived cases, given for the others
        ...(c.capability.startsWith("runtime.") ? {} : { source: "host_adapter" }),
      };
    });
    const missing = components.filter((c) => c.required && !c.ready);
    return {
      components,
      ready: missing.length === 0,
      platform: "linux/amd64",
      generated_at: this.doc.get().generated_at || Math.floor(Date.now() / 1000),
      install_plan:
        missing.length === 0
          ? null
          : {
              commands: missing.map((c) => `apt-get install -y ${c.packages.join(" ")}`),
              packages: missing.flatMap((c) => c.packages),
              platform: "linux/amd64",
              requires_authorization: true,
              summary: `${missing.length} component(s) to install`,
            },
    };
  }

  ready(): boolean {
    return this.reply().ready;
  }

  refresh() {
    this.doc.update((d) => {
      d.generated_at = Math.floor(Date.now() / 1000);
    });
    return this.reply();
  }

  async install(body: unknown) {
    const capability = typeof (body as { capability?: unknown })?.capability === "string" ? (body as { capability: string }).capability : "";
    const spec = COMPONENTS.find((c) => c.capability === capability);
    if (!spec) throw badRequest(`unknown capability: ${JSON.stringify(capability)}`);
    if (!this.runtimeReady()) throw refused("install the Runtime Assets first", 10030);
    if (this.doc.get().installed[capability] === true) return this.reply();
    if (this.installing.has(capability)) throw refused(`${spec.name || capability} is already being installed`, 10031);
    this.installing.add(capability);
    try {
      await new Promise((r) => setTimeout(r, this.stepMs()));
      this.doc.update((d) => {
        d.installed[capability] = true;
        d.generated_at = Math.floor(Date.now() / 1000);
      });
    } finally {
      this.installing.delete(capability);
    }
    return this.reply();
  }
}
