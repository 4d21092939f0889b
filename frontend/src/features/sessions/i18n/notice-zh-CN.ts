// Texts of the desktop notices (zh-CN).
const noticeZhCN = {
  sessions: {
    desktopNotice: {
      approval: "{{title}}：智能体请求你的审批",
      question: "{{title}}：智能体有问题需要你回答",
      finished: "{{title}}：本轮运行已结束",
      body: "点击打开该会话。",
    },
  },
};

export default noticeZhCN;
