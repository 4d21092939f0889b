import { redirect, useLoaderData, type LoaderFunctionArgs } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { sanitiseDestination } from "@orvane/business/features/login";
import { listServerBaseURIHistory, readServerBaseURI } from "../../../desktop-runtime/desktop-runtime";
import { LoginPage, type LoginPageData } from "../login-page";

/** `/login`: straight on to the destination when a server and a sign-in exist. */
export async function clientLoader({ request }: LoaderFunctionArgs) {
  const destination = sanitiseDestination(new URL(request.url).searchParams.get("destination"));
  let serverBaseURI = "";
  let serverError = "";
  try {
    serverBaseURI = await readServerBaseURI();
  } catch (error) {
    // The host refused the stored address: let the user enter another one.
    serverError = error instanceof Error ? error.message : String(error);
  }
  if (serverBaseURI !== "" && authService.hasSession()) return redirect(destination);
  const data: LoginPageData = { destination, serverBaseURI, history: listServerBaseURIHistory(), serverError };
  return data;
}

export default function LoginRoute() {
  return <LoginPage data={useLoaderData() as LoginPageData} />;
}
