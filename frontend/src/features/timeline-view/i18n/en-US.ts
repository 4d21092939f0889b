import type { ConsoleDictionary } from "@orvane/business/i18n/instance";

const enUS = {
  observation: {
    blocked: "Blocked",
    browserDiagnostic: "Browser diagnostic",
    capabilityDiscovery: "Capability discovery",
    failed: "Failed",
    fileRead: "File read",
    fileWrite: "File write",
    partial: "Partial",
    retried: "Can be retried",
    running: "Running",
    searchFetch: "Search/fetch",
    statusUnknown: "Unknown status",
    subSessionReport: "Sub-session report",
    success: "Success",
    systemFailure: "System failure",
    test: "Test",
    toolObservation: "Tool observation",
  },
  sessions: {
    attachments: {
      fileFallbackName: "Attachment",
      imageFallbackName: "Image-{{index}}",
      imageFallbackNameWithExtension: "Image-{{index}}.{{extension}}",
    },
    code: {
      copied: "Copied",
      copy: "Copy",
      download: "Download",
    },
    message: {
      copiedContent: "Copied",
      copyContent: "Copy content",
      deleteMessage: "Delete message",
      loadingEarlier: "Loading earlier messages",
      scrollToLatest: "Scroll to latest message",
      thinking: "Thinking",
      usageLabel:
        "Usage: input {{input}} / cache hit {{cacheHit}} / output {{output}} / total {{total}} tok / tool call {{toolCalls}}",
      usageNotReported: "not reported",
    },
    tool: {
      outputPlaceholder: "Waiting for output",
      statusDone: "Done",
      statusPendingExecution: "Waiting execution",
      statusRunning: "Running",
      statusWaitingApproval: "Waiting approval",
      statusWaitingPending: "Waiting confirmation",
      writeMode: "Write mode",
    },
  },
  timelineView: {
    details: {
      citations: "citations",
      evidence: "evidence",
    },
    errorCode: "code: {{code}}",
    kind: {
      cli: "CLI",
      connector: "Connector",
      mcp: "MCP",
      rag: "RAG",
    },
    rows: {
      bytes: "bytes",
      command: "command",
      content: "content",
      exitCode: "exit code",
      mode: "mode",
      path: "path",
      resource: "resource",
      status: "status",
      stderr: "stderr",
      stdout: "stdout",
      url: "url",
      workingDir: "working dir",
    },
    section: {
      error: "error",
      files: "files",
      input: "input",
      output: "output",
      pending: "pending",
    },
  },
} satisfies ConsoleDictionary;

export default enUS;
