// Where a sign-in leads: the sanitised destination and the single sign-on return paths.
export {
  DEFAULT_DESTINATION,
  loginPath,
  sanitiseDestination,
  singleSignOnCompletionPath,
  singleSignOnReturnPath,
} from "./model/destination";
