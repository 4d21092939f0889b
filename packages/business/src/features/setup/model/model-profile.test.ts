// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  buildModelProfile,
  CAPABILITY_BOXES,
  capabilityChecked,
  editPolicyText,
  firstModelProfile,
  ModelDraftError,
  modelForm,
  timeoutFromText,
  toggleCapability,
} from "./model-profile";

const translate = (key: string) => `[${key}]`;
const box = (key: string) => CAPABILITY_BOXES.find((b) => b.key === key)!;

describe("model form", () => {
  it("starts from the first profile with its policy written out", () => {
    const form = modelForm(firstModelProfile());
    expect(JSON.parse(form.policyText)).toEqual({
      max_completion_tokens: 4096,
      max_context_tokens: 200000,
      temperature: 0.9,
      top_p: 0.95,
    });
    expect(form.headersText).toBe("{}");
    expect(CAPABILITY_BOXES.filter((b) => capabilityChecked(form, b)).map((b) => b.key)).toEqual([
      "supports_chat",
      "supports_tool_calls",
    ]);
  });

  it("image generation lives in the policy: ticking keeps an object value, unticking removes the key", () => {
    let form = editPolicyText(modelForm(firstModelProfile()), '{"image_generation": {"size": "1024x1024"}}');
    form = toggleCapability(form, box("image_generation"), true);
    expect(form.profile.default_policy.image_generation).toEqual({ size: "1024x1024" });
    form = toggleCapability(form, box("image_generation"), false);
    expect(form.profile.default_policy).toEqual({});
    expect(form.policyText).toBe("{}");
    form = toggleCapability(editPolicyText(form, '{"image_generation": true}'), box("image_generation"), true);
    expect(form.profile.default_policy.image_generation).toEqual({});
    form = toggleCapability(form, box("supports_vision"), true);
    expect(form.profile.capabilities.supports_vision).toBe(true);
  });

  it("a policy text that is not an object keeps the last good policy", () => {
    const form = modelForm(firstModelProfile());
    for (const text of ["{", "[1]", "3"]) {
      const edited = editPolicyText(form, text);
      expect(edited.policyText).toBe(text);
      expect(edited.profile.default_policy).toBe(form.profile.default_policy);
    }
  });

  it.each([
    ["{", "", undefined],
    ["[]", "", "adminModels.draftObjectRequired"],
    ["{}", "[1]", "adminModels.draftObjectRequired"],
    ["{}", '{"X-Team": 1}', "adminModels.headersStringMapRequired"],
  ])("refuses policy %j with headers %j", (policyText, headersText, key) => {
    const form = { ...modelForm(firstModelProfile()), policyText, headersText };
    let caught: unknown;
    try {
      buildModelProfile(form, translate);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(ModelDraftError);
    expect((caught as ModelDraftError).key).toBe(key);
  });

  it("sends the parsed texts; empty texts are empty maps", () => {
    const form = { ...modelForm(firstModelProfile()), policyText: " ", headersText: '{"X-Team": "core"}' };
    expect(buildModelProfile(form, translate)).toMatchObject({ default_policy: {}, headers: { "X-Team": "core" } });
  });

  it.each([
    ["30", 30],
    ["  12s", 12],
    ["", 0],
    ["abc", 0],
    ["-5", 0],
  ])("timeout %j reads as %d", (text, value) => expect(timeoutFromText(text)).toBe(value));
});
