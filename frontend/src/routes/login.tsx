// PLACEHOLDER: the login page module replaces this file.
export default function LoginPlaceholder() {
  return <main data-placeholder="login">Login</main>;
}
