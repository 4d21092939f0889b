import { useEffect } from "react";
import { useNavigate } from "react-router";
import { buildWorkspaceDownloadLink, parseWorkspaceDownloadLink } from "../model/workspace-download-link";

function ownOrigin(): string {
  const { protocol, host } = window.location;
  return `${protocol}//${host}`;
}

/**
 * Opens workspace download links clicked anywhere in the console inside the console: the host
 * serves a document only at "/", so letting the view load such an address would leave the console.
 */
export function WorkspaceDownloadLinks() {
  const navigate = useNavigate();
  useEffect(() => {
    function onClick(event: MouseEvent) {
      if (
        event.defaultPrevented ||
        event.button !== 0 ||
        event.metaKey ||
        event.ctrlKey ||
        event.shiftKey ||
        event.altKey
      )
        return;
      const anchor = (event.target as Element | null)?.closest?.("a[href]");
      if (!(anchor instanceof HTMLAnchorElement) || anchor.hasAttribute("download")) return;
      const path = parseWorkspaceDownloadLink(anchor.getAttribute("href") ?? "", ownOrigin());
      if (!path) return;
      event.preventDefault();
      void navigate(buildWorkspaceDownloadLink(path));
    }
    document.addEventListener("click", onClick);
    return () => document.removeEventListener("click", onClick);
  }, [navigate]);
  return null;
}
