import { StrictMode, startTransition } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { preloadStartupDictionaries } from "./boot/preload-dictionaries";
import { preloadFirstPage } from "./boot/preload-first-page";
import { preloadFrameContent } from "./features/frame";
import { routes } from "./route-table";
import "./styles.css";

void preloadStartupDictionaries();

void preloadFirstPage(routes, window.location.pathname, authService.hasSession(), [preloadFrameContent]);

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
