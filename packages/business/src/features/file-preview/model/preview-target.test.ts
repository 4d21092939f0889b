import { describe, expect, it } from "vitest";
import { targetLabel, targetLoadable, type PreviewTarget } from "./preview-target";

const t = (key: string, options?: Record<string, unknown>) => (options ? `${key}:${JSON.stringify(options)}` : key);

describe("preview targets", () => {
  it.each<[PreviewTarget, boolean, string]>([
    [{ kind: "workspace", path: "uploads/a/report.md" }, true, "report.md"],
    [{ kind: "workspace", path: " " }, false, "filePreview.defaultContent"],
    [
      { kind: "session-attachment", fileId: "f1", name: "", sessionId: "s" },
      true,
      'filePreview.attachmentFallback:{"fileId":"f1"}',
    ],
    [{ kind: "session-attachment", fileId: "f1", name: "a.png", sessionId: "s" }, true, "a.png"],
    [{ kind: "session-attachment", fileId: "", name: "a.png", sessionId: "s" }, false, "a.png"],
    [{ kind: "skill-resource", skillId: "", path: "SKILL.md" }, false, "SKILL.md"],
    [{ kind: "system-resource", area: "models", path: "m/config.json" }, true, "m/config.json"],
  ])("%j: loadable %s, label %s", (target, loadable, label) => {
    expect(targetLoadable(target)).toBe(loadable);
    expect(targetLabel(target, t)).toBe(label);
  });
});
