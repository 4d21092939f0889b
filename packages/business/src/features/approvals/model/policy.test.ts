import { describe, expect, it } from "vitest";
import type { ApprovalTicket } from "../api/approval-records";
import {
  changeRules,
  countRules,
  effectiveDecision,
  followEditor,
  parsePolicy,
  prepareForSave,
  setApproval,
  setRuleValue,
  type Rule,
} from "./policy";
import { sessionReference, ticketSummary } from "./tickets";

describe("effective decision", () => {
  it.each([
    [{ decision: "deny" }, "user", "deny"],
    [{ approval: { required: true } }, "user", "approval"],
    [{ approval: { required: false } }, "user", "inherit"],
    [{}, "user", "inherit"],
    [{}, "system", "allow"],
    [{ decision: "" }, "system", "allow"],
  ] as const)("%j in %s scope is %s", (rule, scope, decision) => {
    expect(effectiveDecision(rule, scope)).toBe(decision);
  });
});

describe("parsing the policy text", () => {
  it.each([
    ["", { ok: true, policy: {} }],
    ["   \n", { ok: true, policy: {} }],
    ["[]", { ok: false, error: { key: "common.jsonObjectRequired" } }],
    ['"x"', { ok: false, error: { key: "common.jsonObjectRequired" } }],
    ['{"rules": {}}', { ok: false, error: { key: "adminApprovalPolicy.rulesMustArray" } }],
    [
      '{"rules": [{"approval": {"required": true}}, {}], "v": 1}',
      {
        ok: true,
        policy: { v: 1, rules: [{ decision: "approval", approval: { required: true } }, { decision: "inherit" }] },
      },
    ],
  ])("%j", (text, expected) => {
    expect(parsePolicy(text, "user")).toEqual(expected);
  });

  it("gives the parser's message for broken JSON", () => {
    const parsed = parsePolicy('{"rules": [', "user");
    expect(parsed.ok).toBe(false);
    expect(!parsed.ok && "message" in parsed.error && parsed.error.message).toMatch(/JSON/);
  });
});

describe("the body that is saved", () => {
  it.each<[string, Rule, Rule]>([
    [
      "drops empty optional keys",
      { decision: "deny", risk: "", tool_id: "", host: "a.example" },
      { decision: "deny", host: "a.example" },
    ],
    ["drops approval of other decisions", { decision: "allow", approval: { required: true } }, { decision: "allow" }],
    [
      "fills in the approval block",
      { decision: "approval" },
      { decision: "approval", approval: { default_scope: "allow_once", required: true } },
    ],
    [
      "keeps required false",
      { decision: "approval", approval: { required: false } },
      { decision: "approval", approval: { default_scope: "allow_once", required: false } },
    ],
    [
      "drops a zero TTL, keeps unknown keys",
      { decision: "approval", note: "x", approval: { default_ttl_seconds: 0, extra: 1 } },
      {
        decision: "approval",
        note: "x",
        approval: { default_ttl_seconds: undefined, extra: 1, default_scope: "allow_once", required: true },
      },
    ],
    [
      "an approval rule without a decision",
      { approval: { required: true, default_ttl_seconds: 60 } },
      { decision: "approval", approval: { required: true, default_ttl_seconds: 60, default_scope: "allow_once" } },
    ],
  ])("%s", (_name, rule, expected) => {
    const saved = prepareForSave({ rules: [rule], other: true }, "user");
    expect(saved).toEqual({ rules: [JSON.parse(JSON.stringify(expected))], other: true });
  });
});

describe("the rule form", () => {
  it("stores trimmed values and removes blank ones", () => {
    expect(setRuleValue({ host: "x" }, "host", "  ")).toEqual({});
    expect(setRuleValue({}, "tool_id", " shell.exec ")).toEqual({ tool_id: "shell.exec" });
  });

  it("adds the approval block with decision approval and removes it otherwise", () => {
    const approval = setRuleValue({ decision: "deny", approval: { default_ttl_seconds: 30 } }, "decision", "approval");
    expect(approval).toEqual({
      decision: "approval",
      approval: { default_scope: "allow_once", default_ttl_seconds: 30, required: true },
    });
    expect(setRuleValue(approval, "decision", "deny")).toEqual({ decision: "deny" });
  });

  it.each([
    ["3600", 3600],
    ["-5", undefined],
    ["", undefined],
    ["abc", undefined],
    ["0", undefined],
  ])("a TTL of %j keeps %j", (ttl, kept) => {
    const rule = setApproval({ decision: "approval", approval: { default_ttl_seconds: 10 } }, { ttl });
    expect(rule.approval).toEqual({
      default_scope: "allow_once",
      required: true,
      ...(kept === undefined ? {} : { default_ttl_seconds: kept }),
    });
  });
});

describe("changing the rule list", () => {
  const policy = { rules: [{ tool_id: "a" }, { tool_id: "b" }, { tool_id: "c" }], keep: 1 };
  const ids = (p: { rules?: Rule[] }) => p.rules?.map((r) => r.tool_id);

  it.each([
    [{ kind: "delete", index: 0 } as const, ["b", "c"], 1, 0],
    [{ kind: "delete", index: 1 } as const, ["a", "c"], 1, null],
    [{ kind: "move", index: 0, by: 1 } as const, ["b", "a", "c"], 1, 0],
    [{ kind: "move", index: 1, by: -1 } as const, ["b", "a", "c"], 1, 0],
    [{ kind: "move", index: 0, by: -1 } as const, ["a", "b", "c"], 1, 1],
    [{ kind: "move", index: 2, by: 1 } as const, ["a", "b", "c"], 2, 2],
    [{ kind: "append", rule: { tool_id: "d" } } as const, ["a", "b", "c", "d"], 1, 1],
  ])("%j", (change, expected, open, follows) => {
    const next = changeRules(policy, change);
    expect(ids(next)).toEqual(expected);
    expect(next.keep).toBe(1);
    expect(followEditor(open, change, policy.rules.length)).toBe(follows);
  });

  it("counts decisions, an inherit rule only in the user scope", () => {
    const rules = [
      { decision: "inherit" },
      { decision: "approval" },
      { decision: "deny" },
      { decision: "allow" },
      { approval: { required: true } },
    ];
    expect(countRules(rules, "user")).toEqual({ rules: 5, inherit: 1, approval: 2, deny: 1, allow: 1 });
    expect(countRules(rules, "system")).toEqual({ rules: 5, inherit: 0, approval: 2, deny: 1, allow: 2 });
  });
});

describe("tickets", () => {
  const ticket = (intent: string, preview: Partial<ApprovalTicket["preview"]> = {}) =>
    ({
      intent,
      preview: {
        detail: "",
        command: "",
        structure: "",
        subject: "",
        body_summary: "",
        recipient: "",
        working_dir: "",
        ...preview,
      },
    }) as ApprovalTicket;

  it.each([
    [ticket(" Send report "), "Send report"],
    [ticket("需要执行受控工具: shell.exec", { command: "rm -rf x", subject: "s" }), "rm -rf x"],
    [ticket("需要执行受控工具: shell.exec", { detail: " ", subject: "s" }), "s"],
    [ticket("需要执行受控工具: shell.exec"), "需要执行受控工具: shell.exec"],
    [ticket(""), ""],
  ])("summary %#", (t, summary) => {
    expect(ticketSummary(t)).toBe(summary);
  });

  it.each([
    ["a1B2", "@{session:a1B2}"],
    ["sess-3", "sess-3"],
    ["", ""],
  ])("session %j", (id, ref) => {
    expect(sessionReference(id)).toBe(ref);
  });
});
