// Secrets: the secrets page (list, create, rename, delete) and the secret edit dialog, which other
// pages use to create the secret they refer to. Values are write-only: sent once, never read back.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { SecretEditDialog, type SecretEditDialogProps } from "./components/secret-edit-dialog";
export { secretListQuery, useSecretList } from "./api/list-secrets";
export type { Secret, SecretKey } from "./api/secret-records";

export const secretsFeature: FeatureManifest = {
  name: "secrets",
  routes: [{ id: "app.secrets", path: "secrets", mount: "app", load: () => import("./routes/secrets-page") }],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
