export default {
  workspaceDownload: {
    downloadAgain: "重新下载",
    downloadingDescription: "正在准备 {{fileName}}",
    downloadingTitle: "正在准备下载",
    failedDescription: "文件下载失败，请稍后重试。",
    failedTitle: "无法下载文件",
    invalidDescription: "下载地址中没有有效的工作区文件路径。",
    invalidTitle: "无效的下载地址",
    retry: "重试",
    startedDescription: "{{fileName}} 已开始下载。",
    startedTitle: "下载已开始",
    unavailableDescription: "当前浏览器无法发起文件下载。",
  },
};
