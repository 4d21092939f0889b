// The model profile the model step edits: its starting value, the capability boxes and the two
// JSON texts (default policy and headers) kept beside it.
import type { ModelProfile } from "../api/model-profile";

/** The public v1 API base address of the OpenAI service, the first profile's starting base URL. */
export const OPENAI_BASE_URL = "https://api.openai.com/v1";

export function firstModelProfile(): ModelProfile {
  return {
    id: "",
    model_name: "primary",
    provider_type: "",
    real_name: "",
    base_url: OPENAI_BASE_URL,
    api_key: "",
    timeout_seconds: 0,
    is_default: true,
    capabilities: { supports_chat: true, supports_tool_calls: true },
    default_policy: { max_completion_tokens: 4096, max_context_tokens: 200000, temperature: 0.9, top_p: 0.95 },
    headers: {},
    description: "",
  };
}

export interface CapabilityBox {
  key: string;
  labelKey: string;
  descriptionKey: string;
  /** where the box is kept: a flag of `capabilities`, or a key of the default policy */
  storedIn: "capabilities" | "default_policy";
}

export const CAPABILITY_BOXES: readonly CapabilityBox[] = [
  {
    key: "supports_chat",
    labelKey: "adminModels.capabilityChatLabel",
    descriptionKey: "adminModels.capabilityChatDescription",
    storedIn: "capabilities",
  },
  {
    key: "image_generation",
    labelKey: "adminModels.capabilityImageGenerationLabel",
    descriptionKey: "adminModels.capabilityImageGenerationDescription",
    storedIn: "default_policy",
  },
  {
    key: "supports_tool_calls",
    labelKey: "adminModels.capabilityToolCallsLabel",
    descriptionKey: "adminModels.capabilityToolCallsDescription",
    storedIn: "capabilities",
  },
  {
    key: "supports_vision",
    labelKey: "adminModels.capabilityVisionLabel",
    descriptionKey: "adminModels.capabilityVisionDescription",
    storedIn: "capabilities",
  },
  {
    key: "supports_audio",
    labelKey: "adminModels.capabilityAudioLabel",
    descriptionKey: "adminModels.capabilityAudioDescription",
    storedIn: "capabilities",
  },
  {
    key: "supports_files",
    labelKey: "adminModels.capabilityFilesLabel",
    descriptionKey: "adminModels.capabilityFilesDescription",
    storedIn: "capabilities",
  },
];

export const isOpenAIProvider = (providerType: string) => providerType.startsWith("openai_");

const isJSONObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function jsonText(value: Record<string, unknown>): string {
  return JSON.stringify(value, null, 2);
}

/** The form's state: the profile plus the two JSON texts. */
export interface ModelForm {
  profile: ModelProfile;
  policyText: string;
  headersText: string;
}

export function modelForm(profile: ModelProfile): ModelForm {
  const headers = Object.fromEntries(Object.entries(profile.headers).filter(([, v]) => typeof v === "string"));
  return { profile, policyText: jsonText(profile.default_policy), headersText: jsonText(headers) };
}

export function capabilityChecked(form: ModelForm, box: CapabilityBox): boolean {
  if (box.storedIn === "default_policy") return Object.hasOwn(form.profile.default_policy, box.key);
  return form.profile.capabilities[box.key] === true;
}

export function toggleCapability(form: ModelForm, box: CapabilityBox, checked: boolean): ModelForm {
  if (box.storedIn === "capabilities") {
    return {
      ...form,
      profile: { ...form.profile, capabilities: { ...form.profile.capabilities, [box.key]: checked } },
    };
  }
  const policy = { ...form.profile.default_policy };
  if (checked) policy[box.key] = isJSONObject(policy[box.key]) ? policy[box.key] : {};
  else delete policy[box.key];
  return { ...form, profile: { ...form.profile, default_policy: policy }, policyText: jsonText(policy) };
}

/** Typing in the policy text: the text always, the policy too whenever the text is a JSON object. */
export function editPolicyText(form: ModelForm, text: string): ModelForm {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { ...form, policyText: text };
  }
  return isJSONObject(parsed)
    ? { ...form, policyText: text, profile: { ...form.profile, default_policy: parsed } }
    : { ...form, policyText: text };
}

export class ModelDraftError extends Error {
  /** the message key, when the problem has one of the console's own texts */
  constructor(
    message: string,
    readonly key?: string,
  ) {
    super(message);
  }
}

function parseObjectText(text: string, translate: (key: string) => string): Record<string, unknown> {
  if (!text.trim()) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    throw new ModelDraftError(error instanceof Error ? error.message : String(error));
  }
  if (!isJSONObject(parsed))
    throw new ModelDraftError(translate("adminModels.draftObjectRequired"), "adminModels.draftObjectRequired");
  return parsed;
}

/** The profile as sent: the form's profile with the parsed JSON texts; throws ModelDraftError. */
export function buildModelProfile(form: ModelForm, translate: (key: string) => string): ModelProfile {
  const default_policy = parseObjectText(form.policyText, translate);
  const headers = parseObjectText(form.headersText, translate);
  if (!Object.values(headers).every((v) => typeof v === "string")) {
    throw new ModelDraftError(
      translate("adminModels.headersStringMapRequired"),
      "adminModels.headersStringMapRequired",
    );
  }
  return { ...form.profile, default_policy, headers: headers as Record<string, string> };
}

/** The request time-out field: a base-10 integer, anything unreadable is 0. */
export function timeoutFromText(text: string): number {
  const value = Number.parseInt(text.trim(), 10);
  return Number.isNaN(value) || value < 0 ? 0 : value;
}

/** Re-indents a JSON text with two spaces; an unreadable text is left as it is. */
export function formatJSONText(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}
