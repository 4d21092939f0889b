// The user's workspace: a real folder per user (under <data>/workspace, else a temporary folder),
// listed, previewed, downloaded, uploaded into and published for live HTML preview.
import { createHash, randomBytes } from "node:crypto";
import { createReadStream, createWriteStream, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { link, lstat, open, readdir, stat, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ApiError, badRequest, notFound } from "../envelope.ts";
import { StreamReply } from "../http.ts";
import type { Feature, FeatureContext } from "./registry.ts";
import { receiveMultipart } from "./workspace-multipart.ts";
import { locate, normaliseWorkspacePath, uploadNameProblem } from "./workspace-paths.ts";
import { readSheets } from "./workspace-sheets.ts";

export const MAX_UPLOAD_BYTES = 4 * 1024 ** 3;
const DEFAULT_PREVIEW_BYTES = 262_144;
const MAX_PREVIEW_BYTES = 4 * 1024 * 1024;

/** Top-level folders and the kind the listing gives them. */
export const SYSTEM_ROOTS: Record<string, string> = {
  sessions: "agent_session_root",
  projects: "project_root",
  shared: "share_root",
  spaces: "space_root",
  uploads: "upload_root",
  workGroups: "work_group_root",
};

type PreviewKind = "text" | "html" | "markdown" | "image" | "pdf" | "docx" | "spreadsheet" | "binary";

const TYPES: Record<string, [PreviewKind, string]> = {
  ".txt": ["text", "text/plain"],
  ".log": ["text", "text/plain"],
  ".json": ["text", "application/json"],
  ".yaml": ["text", "application/yaml"],
  ".yml": ["text", "application/yaml"],
  ".xml": ["text", "application/xml"],
  ".js": ["text", "text/javascript"],
  ".ts": ["text", "text/plain"],
  ".py": ["text", "text/x-python"],
  ".css": ["text", "text/css"],
  ".md": ["markdown", "text/markdown"],
  ".markdown": ["markdown", "text/markdown"],
  ".html": ["html", "text/html"],
  ".htm": ["html", "text/html"],
  ".png": ["image", "image/png"],
  ".jpg": ["image", "image/jpeg"],
  ".jpeg": ["image", "image/jpeg"],
  ".gif": ["image", "image/gif"],
  ".webp": ["image", "image/webp"],
  ".svg": ["image", "image/svg+xml"],
  ".pdf": ["pdf", "application/pdf"],
  ".docx": ["docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
  ".xlsx": ["spreadsheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"],
  ".csv": ["spreadsheet", "text/csv"],
};

export function fileType(name: string): [PreviewKind, string] {
  const dot = name.lastIndexOf(".");
  const ext = dot > 0 ? name.slice(dot).toLowerCase() : "";
  return TYPES[ext] ?? ["binary", "application/octet-stream"];
}

const TEXT_KINDS = new Set<PreviewKind>(["text", "html", "markdown"]);

/** `attachment` with an ASCII name and the exact UTF-8 name. */
export function contentDisposition(name: string): string {
  const ascii = name.replace(/[^\x20-\x7e]|["\\]/g, "_");
  return `attachment; filename="${ascii}"; filename*=UTF-8''${encodeURIComponent(name)}`;
}

interface Publication {
  id: string;
  userId: string;
  root: string;
  entry: string;
  mode: "file" | "spa";
  title: string;
  createdAt: number;
  expiresAt: number;
}

const SEED: Record<string, string> = {
  "projects/demo/README.md": "# Demo project\n\nA workspace file in **markdown**.\n\n| Column | Value |\n| --- | --- |\n| a | 1 |\n| b | 2 |\n",
  "projects/demo/site/index.html":
    '<!doctype html><html><head><meta charset="utf-8"><title>Demo page</title><link rel="stylesheet" href="style.css"></head><body><h1>Demo page</h1><p id="out">static</p><script>document.getElementById("out").textContent = "script ran";</script></body></html>\n',
  "projects/demo/site/style.css": "body { font-family: sans-serif; color: #1f6feb; }\n",
  "projects/demo/data.csv": "name,score\nalpha,1\nbeta,2\ngamma,3\n",
  "shared/notes.txt": "Shared notes.\nSecond line.\n",
  "sessions/.keep": "",
  "spaces/.keep": "",
  "uploads/.keep": "",
  "workGroups/.keep": "",
};

export function createWorkspaceFeature(): Feature {
  return {
    name: "workspace-files",
    register(ctx: FeatureContext) {
      const base = ctx.options.dataDir ? join(ctx.options.dataDir, "workspace") : mkdtempSync(join(tmpdir(), "orvane-devserver-workspace-"));
      if (!ctx.options.dataDir) ctx.onClose(() => rmSync(base, { recursive: true, force: true }));
      const publications = new Map<string, Publication>();

      function rootOf(userId: string): string {
        const root = join(base, userId.replace(/[^A-Za-z0-9_-]/g, "_"));
        if (!existsSync(root)) {
          for (const [path, content] of Object.entries(SEED)) {
            const file = join(root, ...path.split("/"));
            mkdirSync(join(file, ".."), { recursive: true });
            writeFileSync(file, content);
          }
        }
        return root;
      }

      async function existing(root: string, rawPath: string | null, want: "file" | "directory") {
        const path = normaliseWorkspacePath(rawPath);
        const absolute = locate(root, path);
        let info;
        try {
          info = await stat(absolute);
        } catch {
          throw notFound(`no such ${want}: ${path}`);
        }
        if (want === "file" && !info.isFile()) throw badRequest(`${path} is not a file`);
        if (want === "directory" && !info.isDirectory()) throw badRequest(`${path} is not a directory`);
        return { path, absolute, info };
      }

      ctx.route("GET", "/workspace/files", async ({ user, query }) => {
        const root = rootOf(user!.id);
        const hidden = query.get("include_hidden") === "true";
        const dir = await existing(root, query.get("path"), "directory");
        const names = (await readdir(dir.absolute)).filter((name) => hidden || !name.startsWith(".")).sort((a, b) => a.localeCompare(b));
        const entries = [];
        for (const name of names) {
          const info = await lstat(join(dir.absolute, name)).catch(() => null);
          if (!info || info.isSymbolicLink()) continue;
          const path = dir.path === "." ? name : `${dir.path}/${name}`;
          if (info.isDirectory()) {
            entries.push({
              path,
              name,
              type: "directory",
              kind: dir.path === "." ? (SYSTEM_ROOTS[name] ?? "") : "",
              description: "",
              size: 0,
              updated_at: Math.floor(info.mtimeMs),
              previewable: false,
              downloadable: false,
              meta: {},
            });
          } else if (info.isFile()) {
            const [kind, mediaType] = fileType(name);
            entries.push({
              path,
              name,
              type: "file",
              kind: mediaType,
              description: "",
              size: info.size,
              updated_at: Math.floor(info.mtimeMs),
              previewable: kind !== "binary",
              downloadable: true,
              meta: { file_ref: `workspace://${path}` },
            });
          }
        }
        return { path: dir.path, entries };
      });

      ctx.route("GET", "/workspace/files/preview", async ({ user, query }) => {
        const file = await existing(rootOf(user!.id), query.get("path"), "file");
        const requested = Number(query.get("max_bytes") ?? DEFAULT_PREVIEW_BYTES);
        const maxBytes = Number.isInteger(requested) && requested > 0 ? Math.min(requested, MAX_PREVIEW_BYTES) : DEFAULT_PREVIEW_BYTES;
        const name = file.path.split("/").pop()!;
        const [kind, mediaType] = fileType(name);
        let text = "";
        let truncated = false;
        if (TEXT_KINDS.has(kind)) {
          const handle = await open(file.absolute, "r");
          try {
            const buffer = Buffer.alloc(Math.min(maxBytes, file.info.size));
            const { bytesRead } = await handle.read(buffer, 0, buffer.length, 0);
            text = buffer.subarray(0, bytesRead).toString("utf8");
            truncated = file.info.size > bytesRead;
          } finally {
            await handle.close();
          }
        }
        return {
          name,
          path: file.path,
          media_type: mediaType,
          text,
          size: file.info.size,
          updated_at: Math.floor(file.info.mtimeMs),
          downloadable: true,
          truncated,
          preview_kind: kind,
          sheets: [],
        };
      });

      ctx.route("GET", "/workspace/files/download", async ({ user, query }) => {
        const file = await existing(rootOf(user!.id), query.get("path"), "file");
        const name = file.path.split("/").pop()!;
        return new StreamReply(200, createReadStream(file.absolute), {
          "Content-Type": fileType(name)[1],
          "Content-Length": String(file.info.size),
          "Content-Disposition": contentDisposition(name),
          "Cache-Control": "no-store",
        });
      });

      ctx.route("GET", "/workspace/files/table/workbook", async ({ user, query }) => {
        const file = await existing(rootOf(user!.id), query.get("path"), "file");
        const name = file.path.split("/").pop()!;
        if (fileType(name)[0] !== "spreadsheet") throw badRequest(`${file.path} is not a spreadsheet`);
        const sheets = await readSheets(file.absolute, name);
        return {
          name,
          path: file.path,
          sheets: sheets.map((sheet, index) => ({ index, name: sheet.name, row_count: sheet.rows.length, column_count: sheet.columnCount })),
        };
      });

      ctx.route("GET", "/workspace/files/table/rows", async ({ user, query }) => {
        const file = await existing(rootOf(user!.id), query.get("path"), "file");
        const name = file.path.split("/").pop()!;
        if (fileType(name)[0] !== "spreadsheet") throw badRequest(`${file.path} is not a spreadsheet`);
        const sheets = await readSheets(file.absolute, name);
        const wantedName = query.get("sheet_name") ?? "";
        const sheetIndex = wantedName ? sheets.findIndex((s) => s.name === wantedName) : Number(query.get("sheet_index") ?? 0);
        const sheet = sheets[sheetIndex];
        if (!Number.isInteger(sheetIndex) || !sheet) throw notFound(`no such sheet: ${wantedName || query.get("sheet_index")}`);
        const start = Number(query.get("start_row") ?? 0);
        const limit = Number(query.get("limit") ?? 200);
        if (!Number.isInteger(start) || start < 0) throw badRequest("start_row must be a whole number from 0");
        if (!Number.isInteger(limit) || limit < 1 || limit > 1000) throw badRequest("limit must be between 1 and 1000");
        const rows = sheet.rows.slice(start, start + limit);
        const next = start + rows.length;
        return {
          path: file.path,
          sheet_index: sheetIndex,
          sheet_name: sheet.name,
          start_row: start,
          next_row: next,
          row_count: sheet.rows.length,
          column_count: sheet.columnCount,
          rows,
          truncated: next < sheet.rows.length,
        };
      });

      ctx.route(
        "POST",
        "/workspace/uploads",
        async ({ user, req }) => {
          const root = rootOf(user!.id);
          const uploads = locate(root, "uploads");
          mkdirSync(uploads, { recursive: true });
          const partial = join(uploads, `.upload-${randomBytes(8).toString("hex")}.part`);
          const hash = createHash("sha256");
          let received;
          try {
            received = await receiveMultipart(
              req,
              "file",
              () => {
                const stream = createWriteStream(partial, { flags: "wx" });
                const write = stream.write.bind(stream);
                // Hash the bytes on their way to disk.
                stream.write = ((chunk: Buffer, ...rest: never[]) => {
                  hash.update(chunk);
                  return write(chunk, ...rest);
                }) as typeof stream.write;
                return stream;
              },
              MAX_UPLOAD_BYTES,
            );
            if (!received.file) throw badRequest("the upload has no file field named \"file\"");
            const problem = uploadNameProblem(received.file.fileName);
            if (problem) throw badRequest(problem);
            const target = join(uploads, received.file.fileName);
            try {
              // link() never replaces an existing file, so two uploads of one name cannot clobber each other.
              await link(partial, target);
            } catch (error) {
              if ((error as NodeJS.ErrnoException).code === "EEXIST") {
                throw new ApiError(409, `a file named "${received.file.fileName}" already exists in uploads`, 40900);
              }
              throw error;
            }
          } finally {
            await unlink(partial).catch(() => {});
          }
          const name = received.file.fileName;
          const path = `uploads/${name}`;
          return {
            file_id: `ws-${createHash("sha1").update(`${user!.id}:${path}`).digest("hex").slice(0, 16)}`,
            file_ref: `workspace://${path}`,
            filename: name,
            path,
            media_type: fileType(name)[1],
            source_hash: hash.digest("hex"),
            size: received.file.size,
          };
        },
        "user",
        { rawBody: true },
      );

      ctx.route("POST", "/workspace/previews", async ({ user, body }) => {
        const b = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
        const root = rootOf(user!.id);
        const rootPath = normaliseWorkspacePath(typeof b.root_path === "string" ? b.root_path : ".");
        const entry = normaliseWorkspacePath(typeof b.entry === "string" ? b.entry : "");
        if (entry === ".") throw badRequest("entry is required");
        const mode = b.mode === undefined ? "file" : b.mode;
        if (mode !== "file" && mode !== "spa") throw badRequest("mode must be file or spa");
        const ttl = b.ttl_seconds === undefined ? 3600 : Number(b.ttl_seconds);
        if (!Number.isInteger(ttl) || ttl < 1 || ttl > 7 * 86400) throw badRequest("ttl_seconds must be between 1 and 604800");
        await existing(root, rootPath, "directory");
        await existing(root, rootPath === "." ? entry : `${rootPath}/${entry}`, "file");
        const id = randomBytes(16).toString("hex");
        const now = Date.now();
        const publication: Publication = {
          id,
          userId: user!.id,
          root: rootPath,
          entry,
          mode,
          title: typeof b.title === "string" && b.title ? b.title : entry.split("/").pop()!,
          createdAt: now,
          expiresAt: now + ttl * 1000,
        };
        publications.set(id, publication);
        return {
          id,
          url: `/api/v1/workspace/previews/${id}`,
          root_path: rootPath,
          entry,
          mode,
          title: publication.title,
          user_id: user!.id,
          created_at: now,
          expires_at: publication.expiresAt,
        };
      });

      // Published pages are fetched by frames without the bearer header: the unguessable id is the
      // key. The answer carries its own sandbox, so even opened on its own it never runs with the
      // console's origin.
      ctx.route(
        "GET",
        "/workspace/previews/:id/*rest",
        async ({ params }) => {
          const publication = publications.get(params.id);
          if (!publication || publication.expiresAt < Date.now()) throw notFound("no such preview");
          const root = rootOf(publication.userId);
          const base = publication.root === "." ? "" : `${publication.root}/`;
          let relative = normaliseWorkspacePath(params.rest || publication.entry);
          if (relative === ".") relative = publication.entry;
          let file;
          try {
            file = await existing(root, base + relative, "file");
          } catch (error) {
            if (publication.mode !== "spa") throw error;
            file = await existing(root, base + publication.entry, "file");
          }
          return new StreamReply(200, createReadStream(file.absolute), {
            "Content-Type": fileType(file.path)[1] + (TEXT_KINDS.has(fileType(file.path)[0]) ? "; charset=utf-8" : ""),
            "Content-Length": String(file.info.size),
            "Content-Security-Policy": "sandbox allow-scripts",
            "X-Content-Type-Options": "nosniff",
            "Cache-Control": "no-store",
          });
        },
        "public",
      );

      ctx.control("POST", "workspace/file", async (body) => {
        // Test hook: writes a file (base64 content) into a user's workspace.
        const userName = String(body.user ?? "demo");
        const found = ctx.users.find(userName);
        if (!found) throw badRequest(`no such user: ${userName}`);
        const path = normaliseWorkspacePath(String(body.path ?? ""));
        if (path === ".") throw badRequest("path is required");
        const absolute = locate(rootOf(found.id), path);
        mkdirSync(join(absolute, ".."), { recursive: true });
        writeFileSync(absolute, Buffer.from(String(body.content_base64 ?? ""), "base64"));
        return { path };
      });

      ctx.control("GET", "workspace/root", async () => ({ base }));
    },
  };
}

export const workspaceFilesFeature = createWorkspaceFeature();
