import { Outlet, useRouteError } from "react-router";
import { BootSkeleton } from "../boot/boot-skeleton";

export default function Root() {
  return <Outlet />;
}

/** Shown until the first matched route is ready. */
export function HydrateFallback() {
  return <BootSkeleton />;
}

export function ErrorBoundary() {
  return <div>{String(useRouteError())}</div>;
}
