export const handle = { breadcrumbKey: "app.notFoundTitle", titleKey: "app.notFoundTitle" };

export default function NotFoundPage() {
  return <div>404</div>;
}
