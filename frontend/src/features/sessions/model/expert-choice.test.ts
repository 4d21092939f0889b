import { describe, expect, it } from "vitest";
import { agentDefinitionSchema } from "@orvane/business/features/agent-definitions";
import { sessionRecordSchema } from "./session-record";
import { expertSessionName, filterExperts, selectedExpert } from "./expert-choice";
import { sessionRef } from "./session-ref";

const t = (key: string, options?: Record<string, unknown>) =>
  key === "sessionList.defaultSessionName" ? `${String(options?.name)} session` : key;
const expert = (id: string, name: string, brief = "") =>
  agentDefinitionSchema.parse({ id, current_role: { role_name: name, role_brief: brief } });
const experts = [expert("e1", " Researcher ", "Collects sources"), expert("e2", "", "Reviews code")];

describe("expert session dialog", () => {
  it.each([
    { search: "", want: ["e1", "e2"] },
    { search: " RESEARCH", want: ["e1"] },
    { search: "e2 reviews", want: ["e2"] },
    { search: "sources", want: ["e1"] },
    { search: "zzz", want: [] },
  ])("search $search", ({ search, want }) => {
    expect(filterExperts(experts, search, t).map((e) => e.id)).toEqual(want);
  });
  it("without a pick, or with a pick no longer listed, the first expert is selected", () => {
    expect(selectedExpert(experts, "")?.id).toBe("e1");
    expect(selectedExpert(experts, "gone")?.id).toBe("e1");
    expect(selectedExpert(experts, "e2")?.id).toBe("e2");
  });
  it.each([
    { field: "", want: "Researcher session" },
    { field: "   ", want: "Researcher session" },
    { field: "  Sources ", want: "Sources" },
  ])("name field '$field' sends '$want'", ({ field, want }) => {
    expect(expertSessionName(field, experts[0], t)).toBe(want);
  });
});

describe("session identifier", () => {
  const s = (id: string, session_ref: string) => sessionRecordSchema.parse({ id, session_ref, can_delete: false });
  it.each([
    { id: "a1", ref: " @{session:zz} ", want: "@{session:zz}" },
    { id: "a1f", ref: "", want: "@{session:a1f}" },
    { id: "offline-main", ref: "", want: "" },
  ])("$id with '$ref'", ({ id, ref, want }) => {
    expect(sessionRef(s(id, ref))).toBe(want);
  });
});
