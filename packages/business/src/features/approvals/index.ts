// Approvals: the register of approval tickets and the editor of the user's personal approval policy.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export type { ApprovalId, ApprovalTicket } from "./api/approval-records";
export { APPROVALS_PATH, approvalTicketPath } from "./model/ticket-link";

export const approvalsFeature: FeatureManifest = {
  name: "approvals",
  routes: [
    { id: "app.approvals", path: "approvals", mount: "app", load: () => import("./routes/approvals-page") },
    {
      id: "app.approval-policy",
      path: "approval-policy",
      mount: "app",
      load: () => import("./routes/approval-policy-page"),
    },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
