import { useState } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import { Tooltip } from "@base-ui/react/tooltip";
import { ThemeProvider } from "next-themes";
import { Outlet, ScrollRestoration, useRouteError } from "react-router";
import { WorkspaceDownloadLinks } from "@orvane/business/features/workspace-download";
import { ConsoleLocaleProvider } from "@orvane/business/i18n/console-locale-provider";
import { pageQueryClient } from "@orvane/business/query/page-query-client";
import { AppliedTheme, seedThemeProvider } from "../boot/applied-theme";
import { AuthEventBridge } from "../boot/auth-event-bridge";
import "../boot/auth-reset-wiring";
import "../boot/feature-wiring";
import { BootSkeleton } from "../boot/boot-skeleton";
import { consoleLocaleDeps } from "../boot/console-locale-deps";
import { ConsoleToaster } from "../boot/console-toaster";
import { RootErrorView } from "../boot/root-error-view";
import { UnhandledRejectionReporter } from "../boot/unhandled-rejection-reporter";

export default function Root() {
  useState(seedThemeProvider);
  const [queryClient] = useState(pageQueryClient);
  return (
    <ThemeProvider attribute="class" defaultTheme="system" enableSystem disableTransitionOnChange>
      <AppliedTheme />
      <ConsoleLocaleProvider fallback={<BootSkeleton />} deps={consoleLocaleDeps}>
        <QueryClientProvider client={queryClient}>
          <Tooltip.Provider delay={120}>
            <AuthEventBridge />
            <WorkspaceDownloadLinks />
            <Outlet />
            <UnhandledRejectionReporter />
            <ConsoleToaster />
            <ScrollRestoration />
          </Tooltip.Provider>
        </QueryClientProvider>
      </ConsoleLocaleProvider>
    </ThemeProvider>
  );
}

/** Shown until the first matched route is ready. */
export function HydrateFallback() {
  return <BootSkeleton />;
}

export function ErrorBoundary() {
  return <RootErrorView error={useRouteError()} />;
}
