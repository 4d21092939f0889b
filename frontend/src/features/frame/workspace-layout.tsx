import type { ReactNode, Ref } from "react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import { WindowControlsSpacer } from "./window-controls-spacer";

/** Classes and sizes the frame hands to the session workspace. */
export const WORKSPACE_HEADER_STRIP_CLASS =
  "window-drag flex h-12 shrink-0 items-center gap-2 border-b border-zinc-200 px-3 whitespace-nowrap dark:border-zinc-800";
export const WORKSPACE_SIDEBAR_CLASS = "border-r border-zinc-200 bg-zinc-50 dark:border-zinc-800 dark:bg-zinc-900";
export const WORKSPACE_SIDEBAR_WIDTH = "20rem";

export interface WorkspaceLayoutProps {
  /** The sidebar column with the frame's footer; the session sidebar is rendered into it. */
  sidebar: ReactNode;
  sidebarOpen: boolean;
  /** the header slot's element, for content rendered into it from elsewhere */
  headerRef?: Ref<HTMLDivElement>;
  /** the main area's element, for content rendered into it from elsewhere */
  contentRef?: Ref<HTMLDivElement>;
}

/** The window-filling layout of the workspace view; the session workspace fills its slots. */
export function WorkspaceLayout({ sidebar, sidebarOpen, headerRef, contentRef }: WorkspaceLayoutProps) {
  const { t } = useConsoleLocale();
  const productName = t("app.productName");
  return (
    <div className="workspace-layout bg-white dark:bg-zinc-950" data-sidebar-open={sidebarOpen}>
      <div className="workspace-sidebar-frame" data-open={sidebarOpen}>
        <div className="workspace-brand-strip window-drag flex h-12 items-center gap-2 border-b border-zinc-200 px-3 dark:border-zinc-800">
          <WindowControlsSpacer />
          <img
            src="/orvane-logo.png"
            alt={productName}
            className="size-7 shrink-0 rounded-md border border-zinc-200 dark:border-zinc-700"
          />
          <span className="truncate text-sm font-semibold text-zinc-900 dark:text-zinc-100">{productName}</span>
        </div>
        {sidebar}
      </div>
      <div className="workspace-main">
        <div className={cn(WORKSPACE_HEADER_STRIP_CLASS, "workspace-header")}>
          <WindowControlsSpacer />
          <div ref={headerRef} className="workspace-header-slot flex min-w-0 flex-1 items-center gap-2" />
        </div>
        <div ref={contentRef} className="min-h-0 flex-1 overflow-auto" />
      </div>
    </div>
  );
}

/** A sidebar column with the frame's footer at the bottom. */
export function WorkspaceSidebar({ footer, contentRef }: { footer: ReactNode; contentRef?: Ref<HTMLDivElement> }) {
  return (
    <aside className={cn(WORKSPACE_SIDEBAR_CLASS, "flex h-full w-full flex-col")} style={{ width: "100%" }}>
      <div ref={contentRef} className="workspace-sidebar-content min-h-0 flex-1 overflow-y-auto" />
      <div className="flex flex-col gap-1 border-t border-zinc-200 p-2 dark:border-zinc-800">{footer}</div>
    </aside>
  );
}
