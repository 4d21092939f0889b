// The skills page in administrator mode: its own list and delete calls, the submissions tab read
// only while it is shown, reviews, and no "New Skill".
import { act } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mountPage, type Mounted } from "../../../testing/mount";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: toasts }));

const { SkillsPage } = await import("./skills-page");

const skill = (id: string, name: string, owner: string) => ({
  skill_id: id,
  card: { name, description: "", icon: "", language: "" },
  allowed_actions: ["export", "delete"],
  asset_count: 0,
  internal: false,
  meta: { version: 2 },
  owner_user_id: owner,
  source_path: "",
  status: "published",
  summary_status: "ready",
});
const submission = {
  id: "sub-1",
  operation: "publish",
  owner_user_id: "u-olga",
  skill_id: "tickets",
  private_skill_id: "olga-tickets",
  skill_name: "Tickets",
  description: "",
  status: "pending",
  submitted_version: 3,
  rejection_reason: "",
  reviewer_user_id: "",
  created_at: 1,
  updated_at: 1,
  reviewed_at: 0,
};

let calls: { method: string; path: string; body: unknown }[];
let skills: ReturnType<typeof skill>[];
let view: Mounted;
let container: HTMLDivElement;

beforeEach(async () => {
  calls = [];
  skills = [skill("pdf-reader", "PDF reader", ""), skill("olga-notes", "Olga's notes", "u-olga")];
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (path, body, method = "GET") => {
    calls.push({ method, path, body });
    if (path === "/admin/skills" && method === "GET") return skills;
    if (path.startsWith("/admin/skills/submissions?")) return [submission];
    if (path.endsWith("/review")) {
      const approve = (body as { approve: boolean }).approve;
      return { skill: null, submission: { ...submission, status: approve ? "approved" : "rejected" } };
    }
    if (path.startsWith("/admin/skills/") && method === "DELETE") {
      skills = skills.filter((s) => `/admin/skills/${s.skill_id}` !== path);
      return null;
    }
    throw new Error(`unexpected call ${method} ${path}`);
  });
  toasts.success.mockReset();
  toasts.error.mockReset();
  view = await mountPage(
    <MemoryRouter>
      <SkillsPage mode="admin" />
    </MemoryRouter>,
  );
  container = view.container;
  await vi.waitFor(() => expect(container.querySelectorAll("tr[data-skill-id]")).toHaveLength(2));
});

afterEach(() => view.unmount());

const buttonByText = (text: string) =>
  [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);
const click = async (element: Element | undefined | null) => {
  expect(element).toBeTruthy();
  await act(async () => (element as HTMLElement).click());
};

describe("skills page in administrator mode", () => {
  it("lists from the administrator endpoint, has two tabs and no New Skill", () => {
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual(["GET /admin/skills"]);
    const tabs = [...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent);
    expect(tabs).toEqual(["adminSkills.allSkills", "adminSkills.submitApproval"]);
    expect(buttonByText("common.addSkill")).toBeUndefined();
  });

  it("deletes through the administrator endpoint after confirmation", async () => {
    await click(
      container.querySelector('tr[data-skill-id="pdf-reader"] button[aria-label="common.delete PDF reader"]'),
    );
    const dialog = document.querySelector('[data-testid="skill-delete-dialog"]')!;
    await click([...dialog.querySelectorAll("button")].find((b) => b.textContent === "common.confirmDelete"));
    await vi.waitFor(() => expect(container.querySelector('tr[data-skill-id="pdf-reader"]')).toBeNull());
    expect(calls.filter((c) => c.method === "DELETE").map((c) => c.path)).toEqual(["/admin/skills/pdf-reader"]);
    expect(toasts.success).toHaveBeenCalledWith("adminSkills.skillDeletedSuccess");
  });

  it.each([
    [true, "adminSkills.actionReviewApprove", "adminSkills.confirmed", "", "adminSkills.skillSubmissionPassedSuccess"],
    [
      false,
      "adminSkills.actionReviewReject",
      "adminSkills.confirmRejection",
      "Needs examples",
      "adminSkills.skillSubmissionRejectedSuccess",
    ],
  ])(
    "reads submissions only on their tab and reviews one (approve %s)",
    async (approve, action, confirm, reason, toast) => {
      expect(calls.some((c) => c.path.includes("submissions"))).toBe(false);
      await click([...container.querySelectorAll('[role="tab"]')][1]);
      await vi.waitFor(() => expect(container.querySelector('tr[data-submission-id="sub-1"]')).not.toBeNull());
      expect(calls.at(-1)).toMatchObject({ method: "GET", path: "/admin/skills/submissions?status=pending" });
      await click(container.querySelector(`tr[data-submission-id="sub-1"] button[aria-label="${action}"]`));
      if (reason) {
        const area = document.querySelector<HTMLTextAreaElement>('[role="dialog"] textarea')!;
        act(() => {
          Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(area, `  ${reason} `);
          area.dispatchEvent(new Event("input", { bubbles: true }));
        });
      } else {
        expect(document.querySelector('[role="dialog"] textarea')).toBeNull();
      }
      await click(buttonByText(confirm));
      await vi.waitFor(() => expect(toasts.success).toHaveBeenCalledWith(toast));
      const review = calls.find((c) => c.path.endsWith("/review"))!;
      expect(review).toEqual({
        method: "POST",
        path: "/admin/skills/submissions/sub-1/review",
        body: { approve, rejection_reason: reason },
      });
    },
  );
});
