// POST /admin/models/actions/test: one call to the model with the profile; only success matters here.
import { consoleApi } from "../../../api/console-api";
import type { ModelProfile } from "./model-profile";

export const testModel = (profile: ModelProfile) =>
  consoleApi.requestJSON("/admin/models/actions/test", profile, "POST");
