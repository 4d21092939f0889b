// PLACEHOLDER: the sessions route; the frame shows the session workspace here.
export default function SessionsPlaceholder() {
  return null;
}
