// Reads the sheets of workspace spreadsheets for the table calls: .xlsx (Office Open XML, read with
// JSZip after checking the sizes its central directory declares) and .csv.
import { readFile, stat } from "node:fs/promises";
import JSZip from "jszip";
import { badRequest } from "../envelope.ts";

export const MAX_SHEET_FILE_BYTES = 50 * 1024 * 1024;
export const MAX_EXPANDED_BYTES = 200 * 1024 * 1024;
export const MAX_ARCHIVE_ENTRIES = 5_000;

export interface Sheet {
  name: string;
  rows: string[][];
  columnCount: number;
}

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
function xmlText(value: string): string {
  return value.replace(/&(#x[0-9a-f]+|#\d+|amp|lt|gt|quot|apos);/gi, (_, code: string) => {
    if (code[0] === "#") return String.fromCodePoint(code[1].toLowerCase() === "x" ? parseInt(code.slice(2), 16) : parseInt(code.slice(1), 10));
    return ENTITIES[code.toLowerCase()] ?? "";
  });
}

function columnIndex(ref: string): number {
  const letters = /^[A-Z]+/.exec(ref)?.[0] ?? "";
  let n = 0;
  for (const ch of letters) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

function allText(fragment: string): string {
  return [...fragment.matchAll(/<t(?:\s[^>]*)?>([\s\S]*?)<\/t>/g)].map((m) => xmlText(m[1])).join("");
}

async function readXlsx(bytes: Buffer): Promise<Sheet[]> {
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch (error) {
    throw badRequest(`the spreadsheet is not a readable archive: ${(error as Error).message}`);
  }
  const entries = Object.values(zip.files) as unknown as { dir: boolean; _data?: { uncompressedSize?: number } }[];
  if (entries.length > MAX_ARCHIVE_ENTRIES) throw badRequest("the spreadsheet archive has too many entries");
  const expanded = entries.reduce((sum, entry) => sum + (entry.dir ? 0 : (entry._data?.uncompressedSize ?? Infinity)), 0);
  if (!(expanded <= MAX_EXPANDED_BYTES)) throw badRequest(`the spreadsheet expands to more than ${MAX_EXPANDED_BYTES} bytes`);
  const text = async (name: string) => (await zip.file(name)?.async("string")) ?? "";
  const workbook = await text("xl/workbook.xml");
  if (!workbook) throw badRequest("the file is not an Excel workbook (xl/workbook.xml is missing)");
  const rels = await text("xl/_rels/workbook.xml.rels");
  const targets = new Map<string, string>();
  for (const m of rels.matchAll(/<Relationship\b([^>]*)\/?>/g)) {
    const id = /\bId="([^"]*)"/.exec(m[1])?.[1];
    const target = /\bTarget="([^"]*)"/.exec(m[1])?.[1];
    if (id && target) targets.set(id, target.startsWith("/") ? target.slice(1) : `xl/${target}`);
  }
  const shared = [...(await text("xl/sharedStrings.xml")).matchAll(/<si>([\s\S]*?)<\/si>/g)].map((m) => allText(m[1]));
  const sheets: Sheet[] = [];
  for (const m of workbook.matchAll(/<sheet\b([^>]*)\/?>/g)) {
    const name = xmlText(/\bname="([^"]*)"/.exec(m[1])?.[1] ?? "");
    const rid = /\br:id="([^"]*)"/.exec(m[1])?.[1] ?? "";
    const xml = await text(targets.get(rid) ?? "");
    const rows: string[][] = [];
    let columnCount = 0;
    for (const row of xml.matchAll(/<row\b([^>]*?)(?:\/>|>([\s\S]*?)<\/row>)/g)) {
      const rowNumber = Number(/\br="(\d+)"/.exec(row[1])?.[1] ?? rows.length + 1);
      while (rows.length < rowNumber - 1) rows.push([]);
      const cells: string[] = [];
      for (const cell of (row[2] ?? "").matchAll(/<c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
        const ref = /\br="([A-Z]+\d+)"/.exec(cell[1])?.[1];
        const type = /\bt="([^"]*)"/.exec(cell[1])?.[1] ?? "";
        const body = cell[2] ?? "";
        const raw = xmlText(/<v>([\s\S]*?)<\/v>/.exec(body)?.[1] ?? "");
        const value = type === "s" ? (shared[Number(raw)] ?? "") : type === "inlineStr" ? allText(body) : type === "b" ? (raw === "1" ? "TRUE" : "FALSE") : raw;
        const at = ref ? columnIndex(ref) : cells.length;
        while (cells.length < at) cells.push("");
        cells[at] = value;
      }
      columnCount = Math.max(columnCount, cells.length);
      rows.push(cells);
    }
    sheets.push({ name, rows, columnCount });
  }
  return sheets;
}

/** Comma-separated values with quoted fields ("" for a quote inside). */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"' && cell === "") quoted = true;
    else if (ch === ",") {
      row.push(cell);
      cell = "";
    } else if (ch === "\n" || ch === "\r") {
      if (ch === "\r" && text[i + 1] === "\n") i++;
      row.push(cell);
      rows.push(row);
      row = [];
      cell = "";
    } else cell += ch;
  }
  if (cell !== "" || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  return rows;
}

const cache = new Map<string, { mtimeMs: number; size: number; sheets: Sheet[] }>();

/** The sheets of a spreadsheet file, kept while the file is unchanged. */
export async function readSheets(file: string, name: string): Promise<Sheet[]> {
  const info = await stat(file);
  if (info.size > MAX_SHEET_FILE_BYTES) throw badRequest(`spreadsheets larger than ${MAX_SHEET_FILE_BYTES} bytes are not read`);
  const hit = cache.get(file);
  if (hit && hit.mtimeMs === info.mtimeMs && hit.size === info.size) return hit.sheets;
  const bytes = await readFile(file);
  let sheets: Sheet[];
  if (name.toLowerCase().endsWith(".csv")) {
    const rows = parseCsv(bytes.toString("utf8"));
    sheets = [{ name: name.replace(/\.csv$/i, ""), rows, columnCount: Math.max(0, ...rows.map((r) => r.length)) }];
  } else sheets = await readXlsx(bytes);
  if (cache.size > 16) cache.delete(cache.keys().next().value as string);
  cache.set(file, { mtimeMs: info.mtimeMs, size: info.size, sheets });
  return sheets;
}
