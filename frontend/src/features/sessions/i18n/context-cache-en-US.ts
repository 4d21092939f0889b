// Texts of the context cache view in the session toolbar (en-US).
const enUS = {
  sessions: {
    contextCache: {
      title: "Context cache",
      refreshing: "Refreshing…",
      snapshot: "Read-only snapshot",
      systemPrompt: "System prompt",
      loadedSkills: "Loaded skills",
      executionContext: "Execution context",
      turnContext: "Turn context",
      longTermMemory: "Long-term memory",
      cached: "cached",
      notCached: "not cached",
      tokens: "{{value}} tok",
      bytes: "{{value}} B",
      ownSize: "own {{tokens}} tok / {{bytes}} B",
      history: "History",
      messages: "{{total}} messages, stable {{stable}}, turn {{turn}}",
      roleCounts: "roles {{value}}",
      range: "ids {{first}} … {{last}}",
      lastUser: "Last user message",
      parts: "parts: {{value}}",
      toolCalls: "tool calls: {{value}}",
      toolResults: "tool results: {{value}}",
      empty: "Nothing is cached for this session yet.",
      copySnapshot: "Copy snapshot",
      copiedSnapshot: "Copied",
    },
  },
};
export default enUS;
