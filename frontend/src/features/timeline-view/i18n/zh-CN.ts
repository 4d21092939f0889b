import type { ConsoleDictionary } from "@orvane/business/i18n/instance";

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
      usageLabel:
        "用量：输入 {{input}} / 缓存命中 {{cacheHit}} / 输出 {{output}} / 合计 {{total}} tok / 工具调用 {{toolCalls}}",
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
      citations: "引用",
      evidence: "证据",
    },
    errorCode: "错误码：{{code}}",
    kind: {
      cli: "命令行",
      connector: "连接器",
      mcp: "MCP 工具",
      rag: "RAG 检索",
    },
    rows: {
      bytes: "字节数",
      command: "命令",
      content: "内容类型",
      exitCode: "退出码",
      mode: "模式",
      path: "路径",
      resource: "资源",
      status: "状态",
      stderr: "标准错误",
      stdout: "标准输出",
      url: "网址",
      workingDir: "工作目录",
    },
    section: {
      error: "错误",
      files: "文件",
      input: "输入",
      output: "输出",
      pending: "等待中",
    },
  },
} satisfies ConsoleDictionary;

export default zhCN;
