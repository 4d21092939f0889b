import { StrictMode, startTransition } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { startUserPreferenceRead } from "@orvane/business/features/preferences";
import { preloadStartupDictionaries } from "./boot/preload-dictionaries";
import { preloadFirstPage } from "./boot/preload-first-page";
import { readServerBaseURI } from "./desktop-runtime/desktop-runtime";
import { preloadFrameContent } from "./features/frame";
import { routes } from "./route-table";
import "./styles.css";

void preloadStartupDictionaries();

const signedIn = authService.hasSession();
void preloadFirstPage(routes, window.location.pathname, signedIn, [preloadFrameContent]);
// A signed-in page shows nothing before the user's language preference is read. The read starts
// once the page knows the server's address (the host may need it pushed first), the same answer
// the entry route waits for; the locale provider handles a failure when it reads.
if (signedIn) {
  readServerBaseURI().then(
    (baseURI) => baseURI !== "" && startUserPreferenceRead(),
    () => undefined,
  );
}

const router = createBrowserRouter(routes);

const container = document.getElementById("root");
if (!container) throw new Error("index.html lacks #root");

startTransition(() => {
  createRoot(container).render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
});
