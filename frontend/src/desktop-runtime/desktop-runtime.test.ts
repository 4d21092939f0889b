import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  getClientUpdateInfo,
  isWindowFullscreen,
  listServerBaseURIHistory,
  readServerBaseURI,
  resolveChannelSocketURL,
  saveServerBaseURI,
  startClientUpdate,
} from "./desktop-runtime";

const URI_KEY = "orvane.desktop.server_base_uri";
const HISTORY_KEY = "orvane.desktop.server_base_uri_history";

// Stands in for the host's bridge: keeps a base URI and refuses what the host refuses.
function installHost(options: { hostURI?: string; fullscreen?: () => Promise<boolean> } = {}) {
  const host = { uri: options.hostURI ?? "", calls: [] as string[], reads: 0 };
  window.orvaneHost = {
    App: {
      GetServerBaseURI: async () => {
        host.reads += 1;
        return host.uri;
      },
      SetServerBaseURI: async (uri: string) => {
        host.calls.push(`set ${uri}`);
        if (!/^https?:\/\/[^/]/.test(uri)) throw new Error("server base URI must be an http or https URL");
        host.uri = uri;
      },
      GetClientUpdateInfo: async () => ({ current_version: "0.0.2", latest_version: "0.0.3", update_available: true }),
      StartClientUpdate: async () => {
        throw new Error("下载失败: timeout");
      },
    },
    runtime: options.fullscreen ? { WindowIsFullscreen: options.fullscreen } : undefined,
  };
  return host;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  delete window.orvaneHost;
});

describe("server base URI with the host bridge", () => {
  it("pushes the stored address into an empty host", async () => {
    const host = installHost();
    localStorage.setItem(URI_KEY, "https://console.example.com");
    expect(await readServerBaseURI()).toBe("https://console.example.com");
    expect(host.uri).toBe("https://console.example.com");
  });

  it("prefers the host's address and leaves storage alone", async () => {
    const host = installHost({ hostURI: "http://10.0.0.2:8080" });
    localStorage.setItem(URI_KEY, "https://other.example.com");
    expect(await readServerBaseURI()).toBe("http://10.0.0.2:8080");
    expect(host.calls).toEqual([]);
    expect(localStorage.getItem(URI_KEY)).toBe("https://other.example.com");
  });

  it("rejects with the host's text when it refuses the stored address", async () => {
    installHost();
    localStorage.setItem(URI_KEY, "ftp://files.example.com");
    await expect(readServerBaseURI()).rejects.toThrow("server base URI must be an http or https URL");
  });

  it("asks the host once per run; a save is what the next read answers", async () => {
    const host = installHost({ hostURI: "http://10.0.0.2:8080" });
    const [first, second] = await Promise.all([readServerBaseURI(), readServerBaseURI()]);
    expect([first, second, await readServerBaseURI()]).toEqual(Array(3).fill("http://10.0.0.2:8080"));
    expect(await resolveChannelSocketURL()).toBe("ws://10.0.0.2:8080/api/ws/channel");
    expect(host.reads).toBe(1);
    await saveServerBaseURI("https://console.example.com/");
    expect(await readServerBaseURI()).toBe("https://console.example.com");
    expect(host.reads).toBe(1);
  });

  it("a refused address is asked about again on the next read", async () => {
    const host = installHost();
    localStorage.setItem(URI_KEY, "ftp://files.example.com");
    await expect(readServerBaseURI()).rejects.toThrow("server base URI must be an http or https URL");
    localStorage.setItem(URI_KEY, "https://console.example.com");
    expect(await readServerBaseURI()).toBe("https://console.example.com");
    expect(host.reads).toBe(2);
  });

  it("a refused save leaves storage unchanged", async () => {
    const host = installHost();
    window.orvaneHost!.App!.SetServerBaseURI = async () => {
      throw new Error("refused");
    };
    await expect(saveServerBaseURI("https://a.example.com")).rejects.toThrow("refused");
    expect(localStorage.getItem(URI_KEY)).toBeNull();
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
    expect(host.uri).toBe("");
  });

  it("update calls pass through, full screen is asked of the window runtime", async () => {
    installHost({ fullscreen: async () => true });
    expect(await getClientUpdateInfo()).toEqual({
      current_version: "0.0.2",
      latest_version: "0.0.3",
      update_available: true,
    });
    await expect(startClientUpdate()).rejects.toThrow("下载失败: timeout");
    expect(await isWindowFullscreen()).toBe(true);
    installHost({ fullscreen: async () => Promise.reject(new Error("gone")) });
    expect(await isWindowFullscreen()).toBe(false);
  });
});

describe("without a host bridge", () => {
  it("reads storage only and offers no update or full screen", async () => {
    localStorage.setItem(URI_KEY, "https://console.example.com");
    expect(await readServerBaseURI()).toBe("https://console.example.com");
    expect(await getClientUpdateInfo()).toBeNull();
    await expect(startClientUpdate()).rejects.toThrow("Desktop Client 升级能力不可用");
    expect(await isWindowFullscreen()).toBe(false);
  });

  it.each([
    { input: "  https://console.example.com/ ", saved: "https://console.example.com" },
    { input: "http://10.0.0.2:8080/prefix///", saved: "http://10.0.0.2:8080/prefix" },
    { input: "HTTPS://Console.Example.com", saved: "HTTPS://Console.Example.com" },
  ])("saves $input as $saved", async ({ input, saved }) => {
    expect(await saveServerBaseURI(input)).toBe(saved);
    expect(localStorage.getItem(URI_KEY)).toBe(saved);
  });

  it.each([
    { input: "   ", message: "请输入服务器 Base URI" },
    { input: "///", message: "请输入服务器 Base URI" },
    { input: "console.example.com", message: "服务器 Base URI 必须是有效的 HTTP 或 HTTPS 地址" },
    { input: "ftp://files.example.com", message: "服务器 Base URI 必须是有效的 HTTP 或 HTTPS 地址" },
    { input: "javascript:alert(1)", message: "服务器 Base URI 必须是有效的 HTTP 或 HTTPS 地址" },
  ])("refuses $input and stores nothing", async ({ input, message }) => {
    await expect(saveServerBaseURI(input)).rejects.toThrow(message);
    expect(localStorage.length).toBe(0);
  });

  it("keeps recent addresses newest first, without duplicates, at most eight", async () => {
    await saveServerBaseURI("https://a.example");
    await saveServerBaseURI("https://b.example");
    await saveServerBaseURI("https://a.example");
    expect(listServerBaseURIHistory()).toEqual(["https://a.example", "https://b.example"]);
    for (let i = 0; i < 10; i += 1) await saveServerBaseURI(`https://s${i}.example`);
    expect(listServerBaseURIHistory()).toEqual([9, 8, 7, 6, 5, 4, 3, 2].map((i) => `https://s${i}.example`));
    expect(JSON.parse(localStorage.getItem(HISTORY_KEY)!)).toHaveLength(8);
  });

  it.each([
    { name: "not JSON", history: "{", list: ["https://cur.example"] },
    { name: "not an array", history: '{"a":1}', list: ["https://cur.example"] },
    {
      name: "mixed entries",
      history: '["https://x.example", 3, "", "https://cur.example", null]',
      list: ["https://cur.example", "https://x.example"],
    },
  ])("reads a stored history that is $name", ({ history, list }) => {
    localStorage.setItem(URI_KEY, "https://cur.example");
    localStorage.setItem(HISTORY_KEY, history);
    expect(listServerBaseURIHistory()).toEqual(list);
  });

  it.each([
    { base: "https://console.example.com/prefix", url: "wss://console.example.com/prefix/api/ws/channel" },
    { base: "http://console.example.com:8080", url: "ws://console.example.com:8080/api/ws/channel" },
    { base: "https://h.example/p/?tenant=1#x", url: "wss://h.example/p/api/ws/channel?tenant=1#x" },
    { base: "", url: "" },
  ])("channel socket address for '$base'", async ({ base, url }) => {
    if (base) localStorage.setItem(URI_KEY, base);
    expect(await resolveChannelSocketURL()).toBe(url);
  });
});
