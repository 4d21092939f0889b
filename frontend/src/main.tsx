import { StrictMode, startTransition } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router";
import { preloadStartupDictionaries } from "./boot/preload-dictionaries";
import { routes } from "./route-table";
import "./styles.css";

void preloadStartupDictionaries();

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
