export default {
  filePreview: {
    workspace: {
      copyFileReference: "复制文件引用",
      directory: "空目录",
      directoryReadFailedDescription: "无法读取该目录，请稍后重试。",
      rootName: "工作区",
      loadingCatalog: "正在加载目录…",
      sessionDirectoryPending: "当前会话目录尚未就绪。",
      startSelectingFileLeftViewDescription: "在左侧选择文件后即可在此查看。",
      unableReadDirectoryTitle: "无法读取目录",
      systemRoots: {
        agentSessions: { name: "Agent 会话", description: "查看 Agent 会话及其发布的产物。" },
        businessSpaces: { name: "业务空间", description: "共享的业务资料与文件。" },
        projectFiles: { name: "项目文件", description: "项目相关的文件与资料。" },
        sharedFiles: { name: "共享文件", description: "在本实例内共享的文件与资料。" },
        uploads: { name: "上传", description: "从会话或工作区上传的文件。" },
        workgroupMaterials: { name: "工作组资料", description: "工作组协作中产生的资料与产物。" },
      },
    },
  },
};
