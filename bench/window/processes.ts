// The client process and its WebKit helper processes, found below the client
// in the process tree, with their resident memory. Shared by the window
// benchmarks.
import { readdirSync, readFileSync } from "node:fs";

export type Role = "client" | "network" | "web";
export const roles: Role[] = ["client", "network", "web"];

function parentOf(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
}

function statusOf(pid: number): { name: string; rss: number } | null {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return {
      name: /Name:\s+(\S+)/.exec(status)?.[1] ?? "",
      rss: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024,
    };
  } catch {
    return null; // the process has ended
  }
}

// The process and every process below it (WebKit starts its helpers through
// bubblewrap, so they are grandchildren), the process first.
export function descendants(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = parentOf(Number(entry));
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]) ?? []));
  return out;
}

// The client and its WebKit helpers below it, each with its role.
export function processTree(root: number): Map<number, Role> {
  const tree = new Map<number, Role>([[root, "client"]]);
  for (const pid of descendants(root).slice(1)) {
    const name = statusOf(pid)?.name ?? "";
    if (name.startsWith("WebKitNetwork")) tree.set(pid, "network");
    else if (name.startsWith("WebKitWebProc")) tree.set(pid, "web");
  }
  return tree;
}

export function rssByRole(tree: Map<number, Role>): Record<Role, number> {
  const sum: Record<Role, number> = { client: 0, network: 0, web: 0 };
  for (const [pid, role] of tree) sum[role] += statusOf(pid)?.rss ?? 0;
  return sum;
}

export function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export async function endProcess(pid: number): Promise<void> {
  if (!alive(pid)) return;
  process.kill(pid, "SIGTERM");
  for (let i = 0; i < 30 && alive(pid); i++) await new Promise((r) => setTimeout(r, 100));
  if (alive(pid)) process.kill(pid, "SIGKILL");
}
