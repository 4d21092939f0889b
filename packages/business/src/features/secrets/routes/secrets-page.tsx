import { SecretsPage } from "../components/secrets-page";

export const handle = { breadcrumbKey: "menu.secret", titleKey: "menu.secret" };

export default function SecretsRoute() {
  return <SecretsPage />;
}
