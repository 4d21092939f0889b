import { redirect, useLoaderData, type LoaderFunctionArgs } from "react-router";
import { authService } from "../../../auth/auth-service";
import { loginPath } from "../../login";
import { WorkspaceDownloadPage } from "../components/workspace-download-page";
import { buildWorkspaceDownloadLink, parseWorkspaceDownloadLink } from "../model/workspace-download-link";

/** `/download/workspace?path=`: signed-out users sign in first and come back here. */
export function clientLoader({ request }: LoaderFunctionArgs) {
  const url = new URL(request.url);
  const path = parseWorkspaceDownloadLink(
    `${url.pathname}${url.search}${url.hash}`,
    url.origin === "null" ? `${url.protocol}//${url.host}` : url.origin,
  );
  if (path && !authService.hasSession()) return redirect(loginPath(buildWorkspaceDownloadLink(path)));
  return { path };
}

export default function DownloadWorkspaceRoute() {
  const { path } = useLoaderData() as { path: string };
  return <WorkspaceDownloadPage key={path} path={path} />;
}
