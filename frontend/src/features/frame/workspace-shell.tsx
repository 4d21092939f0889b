// The workspace view's frame stays mounted while the session workspace loads and fills it: the
// workspace renders its sidebar, header and content into the shell's elements through portals, so
// the frame's own parts (the user menu, the update notice) are never replaced underneath the user,
// e.g. an open user menu is not closed when the workspace's code arrives.
import { useLayoutEffect, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { SessionWorkspaceProps } from "@/features/sessions";
import { WorkspaceLayout, WorkspaceSidebar } from "./workspace-layout";

type WorkspaceFill = SessionWorkspaceProps["layout"];
type Slots = Parameters<WorkspaceFill>[0];

interface Targets {
  sidebar: HTMLDivElement | null;
  header: HTMLDivElement | null;
  content: HTMLDivElement | null;
}

function Portals({
  slots,
  targets,
  onSidebarOpen,
}: {
  slots: Slots;
  targets: Targets;
  onSidebarOpen: (open: boolean) => void;
}) {
  const { sidebarOpen } = slots;
  useLayoutEffect(() => onSidebarOpen(sidebarOpen), [sidebarOpen, onSidebarOpen]);
  return (
    <>
      {targets.sidebar && createPortal(slots.sidebar, targets.sidebar)}
      {targets.header && createPortal(slots.header, targets.header)}
      {targets.content && createPortal(slots.content, targets.content)}
    </>
  );
}

/**
 * `children` receives the fill function to hand to the session workspace; until the workspace
 * renders, the shell shows the frame with empty slots.
 */
export function WorkspaceShell({
  footer,
  children,
}: {
  footer: ReactNode;
  children: (fill: WorkspaceFill) => ReactNode;
}) {
  const [sidebarTarget, setSidebarTarget] = useState<HTMLDivElement | null>(null);
  const [headerTarget, setHeaderTarget] = useState<HTMLDivElement | null>(null);
  const [contentTarget, setContentTarget] = useState<HTMLDivElement | null>(null);
  const [sidebarOpen, setSidebarOpen] = useState(true);
  const targets: Targets = { sidebar: sidebarTarget, header: headerTarget, content: contentTarget };
  const fill: WorkspaceFill = (slots) => <Portals slots={slots} targets={targets} onSidebarOpen={setSidebarOpen} />;
  return (
    <>
      <WorkspaceLayout
        sidebarOpen={sidebarOpen}
        sidebar={<WorkspaceSidebar footer={footer} contentRef={setSidebarTarget} />}
        headerRef={setHeaderTarget}
        contentRef={setContentTarget}
      />
      {children(fill)}
    </>
  );
}
