// The features this console is made of. Adding a feature is one line here.
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { accountsFeature } from "@orvane/business/features/accounts";
import { agentDefinitionsFeature } from "@orvane/business/features/agent-definitions";
import { approvalsFeature } from "@orvane/business/features/approvals";
import { connectionsFeature } from "@orvane/business/features/connections";
import { appearanceFeature } from "@orvane/business/features/appearance";
import { preferencesFeature } from "@orvane/business/features/preferences";
import { settingsRedirectsFeature } from "@orvane/business/features/settings-redirects";
import { setupFeature } from "@orvane/business/features/setup";
import { filePreviewFeature } from "@orvane/business/features/file-preview";
import { secretsFeature } from "@orvane/business/features/secrets";
import { skillsFeature } from "@orvane/business/features/skills";
import { tokenUsageFeature } from "@orvane/business/features/token-usage";
import { toolsFeature } from "@orvane/business/features/tools";
import { triggersFeature } from "@orvane/business/features/triggers";
import { workspaceDownloadFeature } from "@orvane/business/features/workspace-download";
import { workspaceFilesFeature } from "@orvane/business/features/workspace-files";
import { workOrchestrationFeature } from "@orvane/business/features/work-orchestration";
import { loginFeature } from "./features/login";
import { sessionListManifest, sessionsManifest } from "./features/sessions";
import { timelineViewManifest } from "./features/timeline-view";

export const APP_FEATURES: readonly FeatureManifest[] = [
  loginFeature,
  settingsRedirectsFeature,
  setupFeature,
  appearanceFeature,
  preferencesFeature,
  accountsFeature,
  filePreviewFeature,
  workspaceFilesFeature,
  workspaceDownloadFeature,
  tokenUsageFeature,
  skillsFeature,
  secretsFeature,
  toolsFeature,
  connectionsFeature,
  approvalsFeature,
  triggersFeature,
  agentDefinitionsFeature,
  workOrchestrationFeature,
  sessionsManifest,
  sessionListManifest,
  timelineViewManifest,
];
