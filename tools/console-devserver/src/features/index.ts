// The features the dev server runs, in registration order. A new feature: add its module under
// src/features/ and one line here.
import { authFeature } from "./auth.ts";
import { meFeature } from "./me.ts";
import type { Feature } from "./registry.ts";
import { sessionsFeature } from "./sessions.ts";
import { setupFeature } from "./setup.ts";

export const features: Feature[] = [
  setupFeature,
  authFeature,
  meFeature,
  sessionsFeature,
];
