import { Outlet } from "react-router";

// PLACEHOLDER: the application frame module replaces this file.
export default function AppFramePlaceholder() {
  return (
    <div data-placeholder="app-frame">
      <Outlet />
    </div>
  );
}
