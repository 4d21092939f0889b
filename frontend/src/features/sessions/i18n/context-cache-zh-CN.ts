// Texts of the context cache view in the session toolbar (zh-CN).
const zhCN = {
  sessions: {
    contextCache: {
      title: "上下文缓存",
      refreshing: "正在刷新…",
      snapshot: "只读快照",
      systemPrompt: "系统提示词",
      loadedSkills: "已加载技能",
      executionContext: "执行上下文",
      turnContext: "本轮上下文",
      longTermMemory: "长期记忆",
      cached: "已缓存",
      notCached: "未缓存",
      tokens: "{{value}} 词元",
      bytes: "{{value}} 字节",
      ownSize: "自身 {{tokens}} 词元 / {{bytes}} 字节",
      history: "历史",
      messages: "{{total}} 条消息，稳定 {{stable}}，本轮 {{turn}}",
      roleCounts: "角色 {{value}}",
      range: "消息 ID {{first}} … {{last}}",
      lastUser: "最后一条用户消息",
      parts: "{{value}} 个片段",
      toolCalls: "{{value}} 次工具调用",
      toolResults: "{{value}} 个工具结果",
      empty: "此会话暂无缓存内容。",
      copySnapshot: "复制快照",
      copiedSnapshot: "已复制",
    },
  },
};
export default zhCN;
