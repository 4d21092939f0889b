// Benchmark page for the list table: window.tableBench.draw(kind, rows) mounts either the data
// table (virtual rows) or a plain TanStack table drawing every row, and reports the rows in the
// document and the time from the start of the render to the next frame.
import { flexRender, getCoreRowModel, useReactTable, type ColumnDef } from "@tanstack/react-table";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { DataTable, PrimaryCell } from "../../packages/business/src/data-table";
import "./page.css";

interface Item {
  id: string;
  name: string;
  owner: string;
  status: string;
  version: number;
  description: string;
}

const columns: ColumnDef<Item>[] = [
  { accessorKey: "name", header: "Name", meta: { width: "primary" }, cell: ({ row }) => <PrimaryCell>{row.original.name}</PrimaryCell> },
  { accessorKey: "owner", header: "Owner", meta: { width: "secondary" } },
  { accessorKey: "status", header: "Status" },
  { accessorKey: "version", header: "Version" },
  { accessorKey: "description", header: "Description", meta: { width: "content", tone: "muted", truncate: true } },
];

function makeItems(count: number): Item[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `item-${i}`,
    name: `Record ${i.toString().padStart(5, "0")}`,
    owner: `user-${i % 97}`,
    status: i % 3 === 0 ? "draft" : "published",
    version: (i % 11) + 1,
    description: `Description of record ${i}, long enough to be truncated in a narrow column of the table.`,
  }));
}

function PlainTable({ data }: { data: Item[] }) {
  const table = useReactTable({ data, columns, getCoreRowModel: getCoreRowModel(), getRowId: (item) => item.id });
  return (
    <div style={{ maxHeight: "70vh", overflow: "auto" }}>
      <table className="w-full table-fixed text-sm">
        <thead>
          {table.getHeaderGroups().map((group) => (
            <tr key={group.id}>
              {group.headers.map((header) => (
                <th key={header.id}>{flexRender(header.column.columnDef.header, header.getContext())}</th>
              ))}
            </tr>
          ))}
        </thead>
        <tbody>
          {table.getRowModel().rows.map((row) => (
            <tr key={row.id} style={{ height: 44 }}>
              {row.getVisibleCells().map((cell) => (
                <td key={cell.id} className="truncate">{flexRender(cell.column.columnDef.cell, cell.getContext())}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

let root: Root | null = null;
const host = document.getElementById("root")!;

declare global {
  interface Window {
    tableBench: { draw(kind: "data-table" | "plain", count: number): Promise<{ rows: number; ms: number }> };
  }
}

window.tableBench = {
  async draw(kind, count) {
    root?.unmount();
    host.replaceChildren();
    root = createRoot(host);
    const data = makeItems(count);
    const start = performance.now();
    flushSync(() =>
      root!.render(
        kind === "plain" ? (
          <PlainTable data={data} />
        ) : (
          <DataTable<Item> ariaLabel="bench" columns={columns} data={data} getRowId={(item) => item.id} search={false} actions={null} virtualRows={{ rowHeight: 44 }} />
        ),
      ),
    );
    void host.offsetHeight;
    await new Promise((done) => requestAnimationFrame(() => done(null)));
    const ms = performance.now() - start;
    return { rows: host.querySelectorAll("tbody tr:not([data-slot=data-table-spacer])").length, ms };
  },
};
document.body.dataset.ready = "true";
