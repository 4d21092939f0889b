// `/app/sessions`: the frame itself shows the session workspace for this
// address, so the page adds nothing of its own.
export const handle = { breadcrumbKey: "sessionList.title", titleKey: "sessionList.title" };

export default function SessionsRoute() {
  return null;
}
