import { WorkspaceBrowser } from "../components/workspace-browser";

/** `/app/resources`: the whole workspace with upload and preview. */
export default function ResourcesPage() {
  return (
    <div className="h-[calc(100vh-8rem)] min-h-[28rem] overflow-hidden rounded-xl border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-950">
      <WorkspaceBrowser rootPath="." />
    </div>
  );
}
