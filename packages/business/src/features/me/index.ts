// The signed-in user's state (administrator flag, setup guard), shared through the query cache.
export { fetchMeState, meStateQuery, useMeState } from "./api/me-state";
