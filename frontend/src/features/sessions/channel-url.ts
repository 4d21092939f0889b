// The channel socket address source, installed once at boot (the desktop
// runtime's address below the configured server). Kept apart from the client
// so that installing it does not load the client.
export type ChannelURLResolver = () => Promise<string | null | undefined>;

let resolver: ChannelURLResolver | null = null;

export function setChannelURLResolver(next: ChannelURLResolver | null): void {
  resolver = next;
}

export function getChannelURLResolver(): ChannelURLResolver | null {
  return resolver;
}
