// Shape of the bridge the desktop host puts on the page. Every call returns
// a promise; a host error rejects it with an Error carrying the host's text.
export interface HostApp {
  GetLocalAgentState?: () => Promise<unknown>;
  SetWorkspace?: (path: string) => Promise<unknown>;
  SetServerBaseURI?: (uri: string) => Promise<void>;
  GetServerBaseURI?: () => Promise<string>;
  GetClientUpdateInfo?: () => Promise<unknown>;
  StartClientUpdate?: () => Promise<void>;
}

export interface HostRuntime {
  WindowIsFullscreen?: () => Promise<boolean>;
}

export interface OrvaneHost {
  App?: HostApp;
  runtime?: HostRuntime;
}

declare global {
  interface Window {
    orvaneHost?: OrvaneHost;
  }
}

/** The bound method, or undefined when the page runs without that host method. */
export function hostAppMethod<K extends keyof HostApp>(name: K): HostApp[K] | undefined {
  const app = typeof window === "undefined" ? undefined : window.orvaneHost?.App;
  const method = app?.[name];
  return typeof method === "function" ? (method.bind(app) as HostApp[K]) : undefined;
}

export function hostRuntimeMethod<K extends keyof HostRuntime>(name: K): HostRuntime[K] | undefined {
  const runtime = typeof window === "undefined" ? undefined : window.orvaneHost?.runtime;
  const method = runtime?.[name];
  return typeof method === "function" ? (method.bind(runtime) as HostRuntime[K]) : undefined;
}
