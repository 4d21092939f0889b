// Texts of the desktop notices (en-US).
const noticeEnUS = {
  sessions: {
    desktopNotice: {
      approval: "{{title}}: the agent asks for your approval",
      question: "{{title}}: the agent has a question",
      finished: "{{title}}: the run has finished",
      body: "Click to open the session.",
    },
  },
};

export default noticeEnUS;
