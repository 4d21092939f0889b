import type { ConsoleDictionary } from "@orvane/business/i18n/instance";

// Section and row headings ("input", "stdout", "op:" …) are the tool protocol's own words and read the same in both languages.
const zhCN = {
  observation: {
    blocked: "已阻止",
    browserDiagnostic: "浏览器诊断",
    capabilityDiscovery: "能力发现",
    failed: "失败",
    fileRead: "文件读取",
    fileWrite: "文件写入",
    partial: "部分完成",
    retried: "可重试",
    running: "运行中",
    searchFetch: "搜索/抓取",
    statusUnknown: "状态未知",
    subSessionReport: "子会话报告",
    success: "成功",
    systemFailure: "系统故障",
    test: "测试",
    toolObservation: "工具观察",
    waiting: "等待中",
  },
  sessions: {
    attachments: {
      fileFallbackName: "附件",
      imageFallbackName: "图片-{{index}}",
      imageFallbackNameWithExtension: "图片-{{index}}.{{extension}}",
    },
    code: {
      copied: "已复制",
      copy: "复制",
      download: "下载",
    },
    message: {
      copiedContent: "已复制",
      copyContent: "复制内容",
      deleteMessage: "删除消息",
      loadingEarlier: "正在加载更早的消息",
      scrollToLatest: "滚动到最新消息",
      thinking: "思考中",
      usageLabel: "用量：输入 {{input}} / 缓存命中 {{cacheHit}} / 输出 {{output}} / 合计 {{total}} tok / 工具调用 {{toolCalls}}",
      usageNotReported: "未上报",
    },
    tool: {
      outputPlaceholder: "等待输出",
      statusDone: "已完成",
      statusPendingExecution: "等待执行",
      statusRunning: "运行中",
      statusWaitingApproval: "等待审批",
      statusWaitingPending: "等待确认",
      writeMode: "写入模式",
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
    writeModeBadge: "op:{{mode}}",
  },
} satisfies ConsoleDictionary;

export default zhCN;
