// Cache keys of session data; all begin with "sessions".
export interface SessionPageQuery {
  query?: string;
  page?: number;
  pageSize?: number;
}

export const sessionQueryKeys = {
  allPageLists: () => ["sessions", "page"] as const,
  meta: (id = "") => ["sessions", id, "meta"] as const,
  capabilitySkills: () => ["sessions", "capability-skills"] as const,
  capabilityTools: () => ["sessions", "capability-tools"] as const,
  expertDefinitions: () => ["sessions", "expert-definitions"] as const,
  visibleExpertDefinitions: () => ["sessions", "visible-expert-definitions"] as const,
  list: () => ["sessions", "list"] as const,
  pageInfinite: (query = "", size = 0) => ["sessions", "page", "infinite", query, size] as const,
  page: ({ query = "", page = 0, pageSize = 0 }: SessionPageQuery = {}) =>
    ["sessions", "page", query, page, pageSize] as const,
  messages: (id = "") => ["sessions", id, "messages"] as const,
  attachments: (id = "") => ["sessions", id, "attachments"] as const,
  contextCacheDiagnostic: (id = "") => ["sessions", id, "context-cache-diagnostic"] as const,
  planState: () => ["sessions", "plans"] as const,
  sessionPlanState: (id = "") => ["sessions", "plans", id] as const,
  plans: (id = "") => ["sessions", "plans", id, "list"] as const,
  planTasks: (id = "", plan = "") => ["sessions", "plans", id, plan, "tasks"] as const,
  models: () => ["sessions", "models"] as const,
};
