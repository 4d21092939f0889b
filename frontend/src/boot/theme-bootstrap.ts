// The inline script that applies the stored appearance before the first
// paint. It is plain ES5 so it can run in the document head before any
// module loads; it only reads storage and never writes it.
export const THEME_BOOTSTRAP_SCRIPT = `(function () {
  var root = document.documentElement;
  var record = {};
  try {
    var raw = window.localStorage.getItem("orvane.console.theme");
    var parsed = raw ? JSON.parse(raw) : null;
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) record = parsed;
  } catch (e) {
    record = {};
  }
  var size = record.font_size;
  if (size !== "small" && size !== "medium" && size !== "large") size = "medium";
  var mode = record.mode;
  if (mode !== "system" && mode !== "light" && mode !== "dark") mode = "system";
  root.setAttribute("data-ui-font-size", size);
  root.style.colorScheme = mode === "system" ? "light dark" : mode;
  var dark = mode === "dark";
  if (mode === "system") {
    try {
      dark = !!(window.matchMedia && window.matchMedia("(prefers-color-scheme: dark)").matches);
    } catch (e) {
      dark = false;
    }
  }
  if (dark) root.classList.add("dark");
  else root.classList.remove("dark");
})();`;
