/**
 * Query options for polling that pauses while the document is hidden. The
 * interval is worked out on every cycle from `shouldPoll` (the page's own
 * condition, given the current data); each tick is skipped while the page
 * is hidden, so a paused poll resumes on the first cycle after it is
 * visible again and nothing is fetched in the background.
 */
export function visibilityGatedPolling<TData = unknown>(
  intervalMs: number,
  shouldPoll: (data: TData | undefined) => boolean = () => true,
) {
  return {
    refetchInterval: (query: { state: { data: TData | undefined } }): number | false =>
      shouldPoll(query.state.data) ? intervalMs : false,
    refetchIntervalInBackground: false,
  };
}
